#!/usr/bin/env python3
"""Writes the content's animation clips (content/animations/*.json): their lengths, loops, events and the
transform curves that move the animated objects (see src/platform/animation/animation_clip.h).

    tools/make_animations.py [CONTENT_DIR]

Safari: AnimalIdle (every animal turns its head side to side and breathes; it moves only the animal's own
object, whose rotation and scale start plain, so one clip fits all three), the elephant's trumpet and stomp,
the lion's roar, the giraffe's blink, stretch and graze (each on the parts of its own animal).
Earth: the globe's turn. Moon walk: the astronaut's hopping walk. Rocket launch: the future rocket shivering
on its pad and taking off. Mars: the rover's turning mast. Showcase: the greeter's idle and wave.
Paths and rest values follow the scenes (tools/make_world_scenes.py, tools/make_space_worlds.py and the
showcase scene); the elephant's own model (tools/make_models.py) carries its ear flapping as a glTF animation.
"""
import json
import os
import sys

CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def curve(path, prop, keys, interpolation="linear"):
    """keys: (time, value) pairs, or (time, value, in tangent, out tangent) for cubic curves."""
    c = {"path": path, "property": prop}
    if interpolation != "linear":
        c["interpolation"] = interpolation
    out = []
    for k in keys:
        key = {"time": k[0], "value": list(k[1])}
        if len(k) > 2:
            key["inTangent"], key["outTangent"] = list(k[2]), list(k[3])
        out.append(key)
    c["keys"] = out
    return c


def clip(length, loop, curves, events=()):
    return {"format": 1, "length": length, "loop": loop, "curves": curves, "events": list(events)}


def event(time, method, arg=None):
    e = {"time": time, "method": method}
    if arg is not None:
        e["arg"] = arg
    return e


def swing(path, prop, rest, offsets, times):
    """Keys at `times` of rest + each offset (3 numbers)."""
    return curve(path, prop, [(t, [r + o for r, o in zip(rest, off)]) for t, off in zip(times, offsets)])


ELEPHANT = "Elephant/Elephant/"  # the animal, its model instance, the model's root node
ELEPHANT_LOOK = [0, -1.2, 0]
LION_HEAD, LION_MANE = [0, 0.2, -0.55], [0, 0.15, -0.2]
GIRAFFE_NECK, GIRAFFE_HEAD = [0, 1.3, -0.3], [0, 2.25, -0.5]


def safari():
    yield "AnimalIdle", clip(3, True, [
        curve("", "eulerAngles", [(0, [0, 0, 0]), (0.75, [0, 8, 0]), (1.5, [0, 0, 0]), (2.25, [0, -8, 0]), (3, [0, 0, 0])]),
        curve("", "scale", [(0, [1, 1, 1]), (0.75, [1.02, 1.04, 1.02]), (1.5, [1, 1, 1]), (2.25, [1.02, 1.04, 1.02]),
                            (3, [1, 1, 1])], "cubic")])
    # The trunk hangs from its root; turning it about x swings its tip forward and up over the face.
    yield "ElephantTrumpet", clip(2.5, False, [
        curve(ELEPHANT + "Trunk", "eulerAngles", [(0, [0, 0, 0]), (0.7, [150, 0, 0]), (1.1, [135, 0, 12]), (1.5, [150, 0, -12]),
                                                  (1.9, [140, 0, 0]), (2.5, [0, 0, 0])]),
        curve("Elephant", "eulerAngles", [(0, [0, 0, 0]), (0.7, [-6, 0, 0]), (1.9, [-6, 0, 0]), (2.5, [0, 0, 0])])])
    # Each front leg lifts and stamps down; the whole elephant rocks with it.
    yield "ElephantStomp", clip(2, False, [
        curve(ELEPHANT + "Front Left Leg", "position", [(0, [-0.22, 0, -0.15]), (0.4, [-0.22, 0.25, -0.3]),
                                                        (0.6, [-0.22, 0, -0.15])]),
        curve(ELEPHANT + "Front Right Leg", "position", [(0, [0.22, 0, -0.15]), (1.0, [0.22, 0, -0.15]),
                                                         (1.4, [0.22, 0.25, -0.3]), (1.6, [0.22, 0, -0.15])]),
        curve("Elephant", "eulerAngles", [(0, [0, 0, 0]), (0.4, [0, 0, -5]), (0.6, [0, 0, 0]), (1.0, [0, 0, 0]),
                                          (1.4, [0, 0, 5]), (1.6, [0, 0, 0])]),
        curve("Elephant", "position", [(0, ELEPHANT_LOOK), (0.6, ELEPHANT_LOOK), (0.65, [0, -1.26, 0]), (0.75, ELEPHANT_LOOK),
                                       (1.6, ELEPHANT_LOOK), (1.65, [0, -1.26, 0]), (1.75, ELEPHANT_LOOK)])],
        [event(1.0, "TriggerSave")])
    yield "LionRoar", clip(2.5, False, [
        swing("Head", "position", LION_HEAD, [[0, 0, 0], [0, 0.1, -0.25], [0, 0.1, -0.25], [0, 0, 0]], [0, 0.5, 1.9, 2.5]),
        curve("Head", "scale", [(0, [0.55] * 3), (0.5, [0.72] * 3), (1.9, [0.72] * 3), (2.5, [0.55] * 3)]),
        curve("Mane", "scale", [(0, [1.15, 1.15, 0.6]), (0.5, [1.45, 1.45, 0.7]), (0.8, [1.3, 1.3, 0.65]),
                                (1.1, [1.45, 1.45, 0.7]), (1.9, [1.45, 1.45, 0.7]), (2.5, [1.15, 1.15, 0.6])]),
        curve("Tail", "eulerAngles", [(0, [0, 0, 0]), (0.4, [0, 35, 0]), (0.8, [0, -35, 0]), (1.2, [0, 35, 0]),
                                      (1.6, [0, -35, 0]), (2.0, [0, 35, 0]), (2.5, [0, 0, 0])])],
        [event(1.5, "TriggerSave")])
    yield "GiraffeBlink", clip(0.3, False, [
        curve("Head", "scale", [(0, [0.35, 0.35, 0.6]), (0.15, [0.35, 0.18, 0.6]), (0.3, [0.35, 0.35, 0.6])], "step")])
    yield "GiraffeStretch", clip(3, False, [
        swing("Neck", "position", GIRAFFE_NECK, [[0, 0, 0], [0, 0.3, 0], [0, 0.3, 0], [0, 0, 0]], [0, 1.2, 2.2, 3]),
        curve("Neck", "scale", [(0, [0.3, 1.8, 0.3]), (1.2, [0.3, 2.4, 0.3]), (2.2, [0.3, 2.4, 0.3]), (3, [0.3, 1.8, 0.3])]),
        swing("Head", "position", GIRAFFE_HEAD, [[0, 0, 0], [0, 0.6, 0], [0, 0.6, 0], [0, 0, 0]], [0, 1.2, 2.2, 3])])
    # The neck bends forward (its top towards the child) and the head comes down to the grass, nibbling.
    yield "GiraffeGraze", clip(3, False, [
        swing("Neck", "position", GIRAFFE_NECK, [[0, 0, 0], [0, -0.25, -0.45], [0, -0.25, -0.45], [0, 0, 0]], [0, 1.0, 2.3, 3]),
        curve("Neck", "eulerAngles", [(0, [0, 0, 0]), (1.0, [-40, 0, 0]), (2.3, [-40, 0, 0]), (3, [0, 0, 0])]),
        curve("Head", "position", [(0, GIRAFFE_HEAD), (1.0, [0, 1.2, -1.35]), (1.3, [0, 1.1, -1.4]), (1.6, [0, 1.2, -1.35]),
                                   (1.9, [0, 1.1, -1.4]), (2.3, [0, 1.2, -1.35]), (3, GIRAFFE_HEAD)])],
        [event(2.0, "TriggerSave")])


def worlds():
    yield "GlobeTurn", clip(12, True, [curve("", "eulerAngles", [(0, [0, 0, 0]), (12, [0, 360, 0])])])
    # A moon hop: the suit rises and lands (easing in and out), legs and arms swinging in turn.
    yield "MoonWalkCycle", clip(2, True, [
        curve("Suit", "position", [(0, [0, 0, 0], [0, 0, 0], [0, 1.4, 0]), (0.5, [0, 0.5, 0], [0, 0, 0], [0, 0, 0]),
                                   (1, [0, 0, 0], [0, -1.4, 0], [0, 1.4, 0]), (1.5, [0, 0.5, 0], [0, 0, 0], [0, 0, 0]),
                                   (2, [0, 0, 0], [0, -1.4, 0], [0, 0, 0])], "cubic"),
        curve("Suit/LeftLeg", "eulerAngles", [(0, [25, 0, 0]), (1, [-25, 0, 0]), (2, [25, 0, 0])]),
        curve("Suit/RightLeg", "eulerAngles", [(0, [-25, 0, 0]), (1, [25, 0, 0]), (2, [-25, 0, 0])]),
        curve("Suit/LeftArm", "eulerAngles", [(0, [-30, 0, 0]), (1, [30, 0, 0]), (2, [-30, 0, 0])]),
        curve("Suit/RightArm", "eulerAngles", [(0, [30, 0, 0]), (1, [-30, 0, 0]), (2, [30, 0, 0])])],
        [event(1.9, "TriggerSave")])
    yield "FutureRocketOnPad", clip(1, True, [
        curve("Craft", "eulerAngles", [(0, [0, 0, 0]), (0.25, [0, 0, 1.5]), (0.5, [0, 0, 0]), (0.75, [0, 0, -1.5]), (1, [0, 0, 0])])])
    # The craft lifts off its pad slowly, then faster; at 2.5 s the script takes over the rising.
    yield "FutureRocketTakeOff", clip(3, False, [
        curve("Craft", "position", [(0, [0, 0, 0]), (0.8, [0, 0.4, 0]), (1.6, [0, 2, 0]), (2.5, [0, 6, 0]), (3, [0, 8.5, 0])]),
        curve("Craft", "eulerAngles", [(0, [0, 0, 0]), (0.2, [0, 0, 2]), (0.4, [0, 0, -2]), (0.6, [0, 0, 2]), (0.8, [0, 0, 0])])],
        [event(0.1, "Say", "Rocket: the future rocket takes off"), event(2.5, "KeepRising")])
    yield "RoverMast", clip(6, True, [curve("Mast/Dish", "eulerAngles", [(0, [0, 0, 0]), (6, [0, 360, 0])])])


def showcase():
    yield "Idle", clip(2, True, [curve("", "eulerAngles", [(0, [0, 0, 0]), (0.5, [0, 15, 0]), (1, [0, 0, 0]),
                                                        (1.5, [0, -15, 0]), (2, [0, 0, 0])])])
    yield "Wave", clip(1.5, False, [curve("", "eulerAngles", [(0, [0, 0, 0]), (0.3, [0, 0, 20]), (0.6, [0, 0, -20]),
                                                             (0.9, [0, 0, 20]), (1.2, [0, 0, -20]), (1.5, [0, 0, 0])])],
                      [event(1.0, "Say", "Animation event: the wave is half done")])


def text(data):
    """A clip as JSON with a line per key, so a diff shows which key changed."""
    def compact(v):
        return json.dumps(v, separators=(", ", ": "))
    head = ", ".join(compact(k) + ": " + compact(data[k]) for k in ("format", "length", "loop"))
    curves = []
    for c in data["curves"]:
        top = ", ".join(compact(k) + ": " + compact(v) for k, v in c.items() if k != "keys")
        curves.append("  {" + top + ", \"keys\": [\n" + ",\n".join("    " + compact(k) for k in c["keys"]) + "]}")
    return ("{" + head + ",\n \"curves\": [\n" + ",\n".join(curves) + "],\n \"events\": " + compact(data["events"]) + "}\n")


def main():
    for group in (safari, worlds, showcase):
        for name, data in group():
            path = os.path.join(CONTENT, "animations", name + ".json")
            with open(path, "w") as f:
                f.write(text(data))
            print("wrote", path)


if __name__ == "__main__":
    main()
