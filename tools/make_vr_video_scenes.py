#!/usr/bin/env python3
"""Writes the VR scenes that show video (content/scenes/360Video.json, LabVR.json, LabTimelineVR.json,
VRVideoRoom.json) from the shared VR pieces of content/scenes/VRTest.json: the fade, the stereo helper,
the head with its cameras, the reticle, the VR back button and the headset warning. Each scene adds its own
script and screens. Run it again after changing the VR test scene's pieces."""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vr_environment as env  # noqa: E402

CONTENT = os.path.join(os.path.dirname(__file__), "..", "content")
SHARED = ("ScreenFade", "StereoVRHelper", "Head", "Reticle", "VrBackButton", "VRWarning")


def shared_pieces(fade_in_on_start):
    with open(os.path.join(CONTENT, "scenes", "VRTest.json")) as f:
        test = json.load(f)
    objects = [copy.deepcopy(o) for o in test["objects"] if o["name"] in SHARED]
    for o in objects:
        if o["name"] == "ScreenFade":
            o["components"][0]["fields"]["fadeInOnStart"] = fade_in_on_start
    return objects


def head_of(objects):
    return next(o for o in objects if o["name"] == "Head")


def ref(obj_id, component=None):
    r = {"ref": obj_id}
    if component:
        r["component"] = component
    return r


def screen(obj_id, name, clip, position, scale, extra=()):
    return {"id": obj_id, "name": name, "position": position, "scale": scale, "components": [
        {"type": "VideoPlayer", "fields": {"clip": {"asset": clip}}},
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/Quad"}}},
        {"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/VideoScreen"}]}},
        *extra]}


def room(prefix, clear, objects, extra=()):
    """A light room around the child: lab sky, floor, three walls and what else the scene stands there."""
    env.set_clear_colour(objects, clear)
    walls = [env.shape(prefix + "Wall" + n, "Wall", "Cube", "Wall", p, sc) for n, p, sc in [
        ("Front", [0, 1.5, 6], [14, 6, 0.2]), ("Left", [-7, 1.5, 0], [0.2, 6, 12]),
        ("Right", [7, 1.5, 0], [0.2, 6, 12])]]
    objects += [env.sky(prefix, "SkyLab"), env.ground(prefix, "Floor", -1.2, 1.4)] + walls + list(extra)


def lab_benches(prefix):
    out = []
    for i, x in enumerate((-3.5, 3.5)):
        n = str(i + 1)
        out.append(env.shape(prefix + "Bench" + n, "Bench", "Cube", "Bench", [x, -0.75, 3], [2.2, 0.9, 1]))
        out.append(env.shape(prefix + "Flask" + n, "Flask", "Sphere", "Planet", [x - 0.4, -0.1, 3], [0.35, 0.4, 0.35]))
        out.append(env.shape(prefix + "Jar" + n, "Jar", "Cube", "Twinkle", [x + 0.5, -0.1, 3], [0.25, 0.4, 0.25]))
    return out


def write(name, objects):
    path = os.path.join(CONTENT, "scenes", name + ".json")
    with open(path, "w") as f:
        json.dump({"format": 1, "scene": name, "objects": objects}, f, indent=2)
        f.write("\n")


def video_360():
    objects = shared_pieces(False)
    head_of(objects)["components"][0]["fields"] = {"sphere": ref("sphere360")}
    objects.append({"id": "sphere360", "name": "VideoSphere", "scale": [-20, 20, 20], "components": [
        {"type": "VideoPlayer"},
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/Sphere"}}},
        {"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/Panorama360"}]}}]})
    env.set_clear_colour(objects, [0.4, 0.6, 0.9, 1])
    objects.append({"id": "manager360", "name": "Video360", "components": [
        {"type": "Video360SceneManager", "fields": {"player": ref("sphere360", "VideoPlayer"), "mainScene": "ARTest"}}]})
    write("360Video", objects)


def lab():
    objects = shared_pieces(False)
    # The billboard turns the screen's +Z to the child, so its quad is seen from behind: mirrored in X,
    # the picture reads the right way round.
    objects.append(screen("labScreen", "LabScreen", "video/Lab", [0, 1.5, 3], [-3.2, 1.8, 1],
                          [{"type": "videoBillboard"}]))
    objects.append({"id": "lab", "name": "Lab", "components": [
        {"type": "LabVRExperience", "fields": {"videoPlayer": ref("labScreen", "VideoPlayer"), "arScene": "ARTest"}},
        {"type": "LabExperience"}]})
    room("lab", [0.85, 0.87, 0.9, 1], objects, lab_benches("lab"))
    write("LabVR", objects)


def lab_timeline():
    objects = shared_pieces(False)
    objects[0]["components"][0]["fields"]["timeBeforeFadeIn"] = 0.5
    objects.append(screen("labTimelineScreen", "LabScreen", "video/Lab", [0, 1.5, 3], [3.2, 1.8, 1]))
    objects.append({"id": "labTimeline", "name": "LabTimeline", "components": [
        {"type": "UpdateVideo", "fields": {
            "video": ref("labTimelineScreen", "VideoPlayer"), "director": ref("labTimeline", "TimelinePlayer"),
            "arScene": "ARTest", "cameras": [ref("monoCamera", "Camera")]}},
        {"type": "TimelinePlayer", "fields": {"playableAsset": {"asset": "timelines/LabIntro"}, "bindings": {
            "Welcome": [{"object": "labTimeline", "component": "LogMessage", "method": "Say",
                         "arg": "Lab: welcome to the lab"}]}}},
        {"type": "LogMessage"},
        {"type": "LabExperience"}]})
    room("labTimeline", [0.85, 0.87, 0.9, 1], objects, lab_benches("labTimeline"))
    write("LabTimelineVR", objects)


def video_room():
    objects = shared_pieces(True)
    screens = []
    for i, (clip, x, yaw) in enumerate([("video/Sample", -2.5, -30), ("video/Instructions", 2.5, 30)]):
        s = screen("roomScreen%d" % (i + 1), "Screen%d" % (i + 1), clip, [x, 1.5, 4], [2.4, 1.35, 1], [
            {"type": "ReticleInteraction"},
            {"type": "BoxCollider", "fields": {"size": [1, 1, 0.05]}},
            {"type": "VRVideo", "fields": {"video": ref("roomScreen%d" % (i + 1), "VideoPlayer")}}])
        s["rotation"] = [0, yaw, 0]
        screens.append(s)
    objects.append({"id": "room", "name": "VideoRoom", "components": [
        {"type": "VRVideoControl", "fields": {"arScene": "ARTest", "audioSource": ref("room", "AudioSource"),
                                              "loopDelay": 1}},
        {"type": "AudioSource", "fields": {"clip": {"asset": "audio/menuMusic"}}}],
        "children": screens})
    objects.append({"id": "roomWelcome", "name": "Welcome", "components": [
        {"type": "Canvas"},
        {"type": "RectTransform", "fields": {"anchorMin": [0.3, 0.3], "anchorMax": [0.7, 0.7]}},
        {"type": "RawImage"},
        {"type": "VideoPlayer", "fields": {"clip": {"asset": "video/Sample"}}},
        {"type": "VideoPlayerUI", "fields": {"OnPlayComplete": [
            {"object": "roomWelcome", "component": "LogMessage", "method": "Say", "arg": "Video room: welcome played"}]}},
        {"type": "LogMessage"}]})
    room("room", [0.2, 0.2, 0.3, 1], objects)
    write("VRVideoRoom", objects)


if __name__ == "__main__":
    env.write_materials()
    env.dress_vr_test()
    video_360()
    lab()
    lab_timeline()
    video_room()
