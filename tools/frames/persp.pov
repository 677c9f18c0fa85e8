// The device in perspective from below and in front, against the sky.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }
#include "device.inc"
#include "sky.inc"

#declare CamPos = <-100, -86, -168>;
camera {
  location CamPos
  look_at <35, -3, 0>
  right x*image_width/image_height
  angle 50
}
SkyWithClouds(<0.16, 0.07, 0.98>, 0.93, 2.5, 0.12)

light_source { <-900, 1200, -800>, rgb 1.05
  area_light <300, 0, 0>, <0, 300, 0>, AreaN, AreaN adaptive 1 circular orient }
light_source { <300, -700, -600>, rgb <0.45, 0.52, 0.62> shadowless }
light_source { CamPos, rgb 0.18 shadowless }
object { Device }
