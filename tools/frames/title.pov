// Title scene: four wooden figures carried by their devices.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }
#include "device.inc"
#include "mannequin.inc"
#include "sky.inc"

camera {
  location <0, -150, -900>
  look_at <0, -20, 0>
  right x*image_width/image_height
  angle 46
}
SkyWithClouds(<0, -1, 0>, 0.0, 3.5, 0.15)

light_source { <-3000, 4000, -3000>, rgb 1.1
  area_light <600, 0, 0>, <0, 600, 0>, AreaN, AreaN adaptive 1 circular orient }
light_source { <2000, -1500, -3000>, rgb <0.30, 0.36, 0.48> shadowless }
light_source { <3000, 3000, -1000>, rgb <0.16, 0.20, 0.30> shadowless }   // blue sky overhead

#declare GripL = <-37, GripY, -4>;
#declare GripR = < 37, GripY, -4>;

// a figure hanging upright below its device; Knees: how far they are drawn up
#macro Hanging(Phase, Knees, Place)
  union {
    object { MakeDevice(Phase) }
    Mannequin(transform { translate <0, -92, 3> }, GripL, GripR, <1, 0.1, 0.8>,
              <0.05, -1, -0.12 - Knees>, <0, -1, 0.22 + Knees>,
              <-0.03, -1, -0.2 - 0.6*Knees>, <0, -1, 0.1 + 0.6*Knees>)
    transform { Place }
  }
#end

// a figure flying with its body level behind its tilted device;
// BendL, BendR: how far each knee is bent
#macro Level(Phase, BendL, BendR, Place)
  #local Tilt = -24;
  union {
    object { MakeDevice(Phase) rotate x*Tilt }
    Mannequin(transform { rotate x*(-80) translate <0, -73, 45> },
              vrotate(GripL, x*Tilt), vrotate(GripR, x*Tilt), <1, -0.6, 0>,
              <0.04, -1, 0.05>, <0, -1, 0.05 + BendL>, <-0.04, -1, -0.02>, <0, -1, 0.05 + BendR>)
    transform { Place }
  }
#end

Level(10, 0, 0.5, transform { rotate y*-62 translate <-225, 185, 40> })
Level(55, 1.1, 0, transform { rotate y*-58 translate <95, 200, 90> })
Hanging(100, 0, transform { rotate y*-35 translate <-140, 25, 0> })
Hanging(140, 0.45, transform { rotate y*-25 translate <120, 40, 40> })
