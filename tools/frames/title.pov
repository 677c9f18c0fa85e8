// Title scene: four wooden figures carried by their devices.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }
#include "device.inc"
#include "mannequin.inc"
#include "sky.inc"

camera {
  location <0, -100, -1000>
  look_at <0, 0, 0>
  right x*image_width/image_height
  angle 40
}
SkyWithClouds(<0, -1, 0>, 0.03, 6, 0.12)

light_source { <-3000, 4000, -3000>, rgb 1.1
  area_light <600, 0, 0>, <0, 600, 0>, AreaN, AreaN adaptive 1 circular orient }
light_source { <2000, -1500, -3000>, rgb <0.40, 0.46, 0.58> shadowless }

#declare GripL = <-37, GripY, -4>;
#declare GripR = < 37, GripY, -4>;

// a figure hanging upright below its device
#macro Hanging(Phase, Place)
  union {
    object { MakeDevice(Phase) }
    Mannequin(transform { translate <0, -92, 3> }, GripL, GripR, <1, 0.1, 0.8>,
              <0.05, -1, -0.12>, <0, -1, 0.22>, <-0.03, -1, -0.2>, <0, -1, 0.1>)
    transform { Place }
  }
#end

// a figure flying with its body level behind its tilted device
#macro Level(Phase, Place)
  #local Tilt = -24;
  union {
    object { MakeDevice(Phase) rotate x*Tilt }
    Mannequin(transform { rotate x*(-80) translate <0, -73, 45> },
              vrotate(GripL, x*Tilt), vrotate(GripR, x*Tilt), <1, -0.6, 0>,
              <0.04, -1, 0.05>, <0, -0.9, 0.45>, <-0.04, -1, -0.02>, <0, -1, 0.05>)
    transform { Place }
  }
#end

Level(10, transform { rotate y*-62 translate <-230, 180, 0> })
Level(55, transform { rotate y*-58 translate <80, 190, 60> })
Hanging(100, transform { rotate y*-35 translate <-150, 20, 20> })
Hanging(140, transform { rotate y*-25 translate <150, 40, 120> })
