#pragma once
namespace arbook {
// `arbook play` script action "viewing_mode": {"do": "viewing_mode", "mode": "fullscreen" | "headset" | "mixed"},
// as the main menu's choice sets it; scenes created from then on read it.
void RegisterVrScriptActions();
}  // namespace arbook
