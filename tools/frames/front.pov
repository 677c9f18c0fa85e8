// Front view on black: white heads and blades. PHASE is the rotor angle.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }

// a little glow keeps the undersides of the white parts white
#declare T_White = texture { pigment { rgb 0.92 } finish { ambient 0.22 diffuse 0.65 specular 0.4 roughness 0.01 } }
#declare BladeTex = T_White;
#declare HeadTex  = T_White;
#declare HousingTex = T_White;
#include "device.inc"
#include "studio.inc"

camera {
  location <0, 3, -900>
  look_at <0, 3, 0>
  right x*image_width/image_height
  angle 11.8
}
object { Device }
