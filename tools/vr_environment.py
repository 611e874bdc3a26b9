"""The pieces every VR scene's surroundings are made of (used by make_world_scenes.py and
make_vr_video_scenes.py): a sky dome with a gradient picture (content/images/sky, tools/make_images.py),
the cameras' clear colour under it, a ground, simple shapes, and the VR back button's icon in the shared
rig of content/scenes/VRTest.json."""
import json
import os

def comp(kind, **fields):
    """A component entry of scene data, with its fields when there are any."""
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


def ref(obj, component=None):
    """A reference field's value: an object by id, or one of its components."""
    r = {"ref": obj}
    if component:
        r["component"] = component
    return r


CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
CAMERAS = ("monoCamera", "leftEye", "rightEye")
SKY_RADIUS = 150  # inside the cameras' far plane (200)

MATERIALS = {
    "SkyDay": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/sky/SkyDay"}},
    "SkySafari": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/sky/SkySafari"}},
    "SkyCave": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/sky/SkyCave"}},
    "SkyStars": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/sky/SkyStars"}},
    "SkyLab": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/sky/SkyLab"}},
    "Grass": {"shader": "Standard", "colors": {"_Color": [0.35, 0.65, 0.3, 1]}},
    "TreeTrunk": {"shader": "Standard", "colors": {"_Color": [0.45, 0.3, 0.18, 1]}},
    "Floor": {"shader": "Standard", "colors": {"_Color": [0.55, 0.5, 0.48, 1]}},
    "Wall": {"shader": "Standard", "colors": {"_Color": [0.85, 0.85, 0.9, 1]}},
    "Bench": {"shader": "Standard", "colors": {"_Color": [0.3, 0.4, 0.6, 1]}},
    "Star": {"shader": "Unlit/Color", "colors": {"_Color": [1, 1, 0.9, 1]}},
    "SunGlow": {"shader": "Unlit/Color", "colors": {"_Color": [1, 0.9, 0.5, 1]}},
    "CaveWall": {"shader": "Standard", "colors": {"_Color": [0.24, 0.2, 0.19, 1]}},
    "Crystal": {"shader": "Unlit/Color", "colors": {"_Color": [0.55, 0.9, 1, 1]}},
    "Pool": {"shader": "Standard", "colors": {"_Color": [0.2, 0.45, 0.7, 1]}},
    "Panorama360": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/Panorama360"}},
    "VideoScreen": {"shader": "Unlit/Texture", "textures": {"_MainTex": "images/VideoPlaceholder"}},
}


def write_materials():
    for name, material in MATERIALS.items():
        with open(os.path.join(CONTENT, "materials", name + ".json"), "w") as f:
            json.dump(material, f)
            f.write("\n")


def shape(oid, name, mesh, material, position, scale, rotation=None, children=(), components=()):
    o = {"id": oid, "name": name, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = scale
    o["components"] = [{"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/" + mesh}}},
                       {"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/" + material}]}},
                       *components]
    if children:
        o["children"] = list(children)
    return o


def model(oid, name, asset, position, scale, rotation=None):
    o = {"id": oid, "name": name, "position": position}
    if rotation:
        o["rotation"] = rotation
    o["scale"] = [scale] * 3 if isinstance(scale, (int, float)) else scale
    o["components"] = [{"type": "ModelInstance", "fields": {"model": {"asset": "models/" + asset}}}]
    return o


def sky(prefix, material):
    d = 2 * SKY_RADIUS
    return shape(prefix + "Sky", "Sky", "Sphere", material, [0, 0, 0], [d, d, d])


def ground(prefix, material, y=-1.2, size=6):
    return shape(prefix + "Ground", "Ground", "Plane", material, [0, y, 0], [size, 1, size])


def tree(oid, position, height=2.5):
    """A round-crowned tree: a trunk and a flattened ball."""
    x, y, z = position
    return {"id": oid, "name": "Tree", "position": [x, y, z], "children": [
        shape(oid + "Trunk", "Trunk", "Cube", "TreeTrunk", [0, height / 2, 0], [0.25, height, 0.25]),
        shape(oid + "Crown", "Crown", "Sphere", "Tree", [0, height, 0], [2.4, 0.8, 2.4])]}


def set_clear_colour(objects, colour):
    def walk(o):
        if o.get("id") in CAMERAS:
            camera = next(c for c in o["components"] if c["type"] == "Camera")
            camera.setdefault("fields", {}).update({"clearFlags": "SolidColor", "backgroundColor": colour})
        for child in o.get("children", []):
            walk(child)
    for o in objects:
        walk(o)


def dress_vr_test():
    """The VR test scene: a day sky, grass, and the back button's icon in the rig every VR scene copies."""
    path = os.path.join(CONTENT, "scenes", "VRTest.json")
    with open(path) as f:
        scene = json.load(f)
    objects = scene["objects"]
    button = next(o for o in objects if o["id"] == "backButton")
    visual = next(c for c in button["children"] if c["id"] == "backButtonVisual")
    visual["children"] = [c for c in visual.get("children", []) if c["id"] != "backButtonIcon"]
    visual["children"].append(shape("backButtonIcon", "Icon", "Quad", "BackButton", [0, 0, 0], [0.4, 0.4, 1]))
    set_clear_colour(objects, [0.55, 0.75, 0.95, 1])
    mine = ("vrTestSky", "vrTestGround", "vrTestTree1", "vrTestTree2", "vrTestBlock")
    objects[:] = [o for o in objects if o["id"] not in mine]
    objects += [sky("vrTest", "SkyDay"), ground("vrTest", "Grass"),
                tree("vrTestTree1", [-4, -1.2, 6]), tree("vrTestTree2", [5, -1.2, 8], 3),
                shape("vrTestBlock", "Block", "Cube", "Giraffe", [1.5, -0.7, 4], [1, 1, 1], [0, 30, 0])]
    with open(path, "w") as f:
        f.write(json.dumps(scene, indent=2) + "\n")
