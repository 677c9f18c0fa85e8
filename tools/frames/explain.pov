// The device from the front on black with blue-green blades, for the
// explanatory page; the text is added afterwards in the lower left.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }

#declare BladeTex = texture { pigment { rgb <0.05, 0.62, 0.55> } finish { ambient 0 diffuse 0.75 specular 0.45 roughness 0.01 } }
#declare HeadTex  = texture { pigment { rgb 0.92 } finish { ambient 0 diffuse 0.75 specular 0.4 roughness 0.01 } }
#declare HousingTex = texture { pigment { rgbf <0.72, 0.87, 1.0, 0.35> } finish { ambient 0.1 diffuse 0.6 specular 0.7 roughness 0.008 } }
#include "device.inc"
#include "studio.inc"

// the device fills the upper half; the camera aims below it
camera {
  location <0, 150, -900>
  look_at <0, -52, 0>
  right x*image_width/image_height
  angle 20.5
}
object { Device }
