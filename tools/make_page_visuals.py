#!/usr/bin/env python3
"""Gives the AR test scene's pages (content/scenes/ARTest.json) what the child sees on them: each page's
printed picture on a print quad (content/images/prints, drawn by tools/make_images.py), the portal's ring
once it opens, the video pages' round windows, coloured buttons, and glTF models (tools/make_models.py)
where a page pops a thing out. Pages 1 and 2 keep their own prints.

It only adds objects with its own ids (and sets materials of existing parts), so it can run again after
tools/make_world_scenes.py has replaced the world portal pages; nothing existing is renamed or removed."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENE = os.path.join(ROOT, "scenes", "ARTest.json")

# page id: picture in content/images/prints
PRINTS = {
    "p3": "Page3", "p4": "Page4", "vrPortalPage": "PortalPage", "vrLabPortalPage": "LabPortalPage",
    "modelPage": "ModelPage", "videoPage": "VideoPage", "audioPage": "AudioPage", "popupPage": "PopupPage",
    "sciencePage": "SciencePage", "planetPage": "PlanetPage", "solarPage": "SolarSystemPage",
    "topoPage": "TopographyPage", "safariPortalPage": "SafariPortalPage", "cavePortalPage": "CavePortalPage",
    "globePortalPage": "GlobePage", "video360Page": "Video360Page",
}
# The portals and 360 windows: a ring drawn over the page where the child looks to go in.
RINGS = {"vrPortal": 0.07, "vrLabPortal": 0.07, "safariPortal": 0.07, "cavePortal": 0.07, "globePortal": 0.07,
         "video360Savanna": 0.05, "video360Reef": 0.05}
# Existing parts drawn in a better material: object id -> material
MATERIALS = {
    "videoPortalOutline": "Portal",
    "modelMoonModel": "Moon", "solarSun": "Sun", "solarPlanet0": "Mars", "solarPlanet1": "Giraffe",
    "solarRing1": "Moon", "topoMountain": "CaveRock", "topoValley": "Planet", "popupTitle": "PopupTitle",
    "popupNaturePanelQuad": "PanelSky", "popupAnimalPanelQuad": "PanelSky", "scienceProfessor": "LabCoat",
}
# Parts shown by a glTF model: object id -> (model, local position, local scale); the part's own
# primitive is switched off so the model stands in its place (the part still appears and hides as before).
MODELS = {
    "modelPlanetModel": ("Planet", [0, 0, 0], 1.0),
    "modelRocketModel": ("Rocket", [0, -0.45, 0], 1.1),
    "planetEarth": ("Planet", [0, 0, 0], 1.0),
}
# Parts whose own quad is a metre wide (their collider is in their own units, so they keep scale 1): the
# quad is switched off and a face of the collider's size drawn instead. object id -> (material, size)
FACES = {"buttonRed": ("ButtonRed", 0.04), "buttonBlue": ("ButtonBlue", 0.04)}
# Models added in front of a part, which stays: object id -> (model, position, scale)
EXTRA_MODELS = {
    "popupAnimalPanel": ("Elephant", [0, 0.005, -0.01], 0.045, [0, 60, 0]),
    "popupNaturePanel": ("Rock", [0, 0.015, -0.01], 0.035, None),
}
# Models whose glTF animation loops wherever they are shown (tools/make_models.py): model -> animation
MODEL_CLIPS = {"Elephant": "EarFlap"}
NEW_MATERIALS = {
    # every page part's marker: a ring the printed picture shows through
    "Marker": {"shader": "Unlit/Transparent", "textures": {"_MainTex": "images/Marker"}},
    "Portal": {"shader": "Unlit/Transparent", "textures": {"_MainTex": "images/Portal"}},
    "PopupTitle": {"shader": "Unlit/Transparent", "textures": {"_MainTex": "images/PopupTitle"}},
    "ButtonRed": {"shader": "Unlit/Transparent", "textures": {"_MainTex": "images/ButtonRed"}},
    "ButtonBlue": {"shader": "Unlit/Transparent", "textures": {"_MainTex": "images/ButtonBlue"}},
    "Sun": {"shader": "Unlit/Color", "colors": {"_Color": [1, 0.8, 0.2, 1]}},
    "Mars": {"shader": "Standard", "colors": {"_Color": [0.8, 0.4, 0.25, 1]}},
    "PanelSky": {"shader": "Unlit/Color", "colors": {"_Color": [0.75, 0.88, 1, 1]}},
    "LabCoat": {"shader": "Standard", "colors": {"_Color": [0.95, 0.95, 0.95, 1]}},
}


def asset(path):
    return {"asset": path}


def quad(oid, name, material, position, scale):
    return {"id": oid, "name": name, "position": position, "scale": scale, "components": [
        {"type": "MeshFilter", "fields": {"mesh": asset("primitives/Quad")}},
        {"type": "MeshRenderer", "fields": {"materials": [asset("materials/" + material)]}}]}


def model_child(oid, model, position, scale, rotation=None):
    o = {"id": oid, "name": model, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = [scale] * 3
    o["components"] = [{"type": "ModelInstance", "fields": {"model": asset("models/" + model)}}]
    return o


def index(objects, out):
    for o in objects:
        out[o["id"]] = o
        index(o.get("children", []), out)
    return out


def add_child(parent, child):
    children = parent.setdefault("children", [])
    children[:] = [c for c in children if c.get("id") != child["id"]]
    children.append(child)


def renderer(obj):
    return next(c for c in obj["components"] if c["type"] == "MeshRenderer")


def main():
    with open(SCENE) as f:
        scene = json.load(f)
    by_id = index(scene["objects"], {})
    for pid, picture in PRINTS.items():
        with open(os.path.join(ROOT, "materials", "prints", picture + ".json"), "w") as f:
            json.dump({"shader": "Unlit/Texture", "textures": {"_MainTex": "images/prints/" + picture}}, f)
            f.write("\n")
        add_child(by_id[pid], quad(pid + "Print", "Print", "prints/" + picture, [0, 0, 0.002], [0.21, 0.297, 1]))
    for oid, size in RINGS.items():
        add_child(by_id[oid], quad(oid + "Ring", "Ring", "Portal", [0, 0, -0.003], [size, size, 1]))
    for name, material in NEW_MATERIALS.items():
        with open(os.path.join(ROOT, "materials", name + ".json"), "w") as f:
            json.dump(material, f)
            f.write("\n")
    for oid, material in MATERIALS.items():
        renderer(by_id[oid])["fields"]["materials"] = [asset("materials/" + material)]
    for oid, (model, position, scale) in MODELS.items():
        renderer(by_id[oid])["enabled"] = False
        add_child(by_id[oid], model_child(oid + "Gltf", model, position, scale))
    for oid, (model, position, scale, rotation) in EXTRA_MODELS.items():
        child = model_child(oid + "Gltf", model, position, scale, rotation)
        if model in MODEL_CLIPS:  # the model's own looping animation plays on it
            child["components"].append({"type": "Animation", "fields": {
                "clip": asset("models/%s/%s" % (model, MODEL_CLIPS[model])), "playAutomatically": True}})
        add_child(by_id[oid], child)
    for oid, (material, size) in FACES.items():
        renderer(by_id[oid])["enabled"] = False
        add_child(by_id[oid], quad(oid + "Face", "Face", material, [0, 0, -0.001], [size, size, 1]))
    with open(SCENE, "w") as f:
        f.write(json.dumps(scene, indent=2) + "\n")


if __name__ == "__main__":
    main()
