#pragma once
// `arbook play --script` actions for what the device services take from outside:
//   {"do": "touch", "position": [x, y], "phase": "began" | "moved" | "stationary" | "ended" | "canceled" | "tap",
//    "finger": 0}                                  (finger is optional, 0 by default)
//   {"do": "pointer", "position": [x, y], "down": true}          ("down" optional: press or release button 0)
//   {"do": "gyro", "attitude": [x, y, z]} (Euler degrees) or {"do": "gyro", "quaternion": [x, y, z, w]},
//    optional "enabled": true | false
//   {"do": "camera_devices", "devices": [{"name": "Front", "front": true, "width": 640, "height": 480,
//    "rotation": 90, "mirrored": false, "image": "images/page1"}]}   (all but "name" optional)
namespace arbook {
void RegisterDeviceScriptActions();
}
