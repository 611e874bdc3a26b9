/*
 * Reads animator controllers and finds their states and triggers by name. Parse reads the states
 * first, because the default state and the transitions name them and are stored as indices into
 * that list. The animator uses these indices directly, so names are resolved and checked here, and
 * the output changes only when the whole description is accepted.
 */
#include "platform/animation/animator_controller.h"

#include "platform/audio/media_description.h"

namespace arbook {

int AnimatorController::FindState(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The transitions are the only list of triggers. At-end transitions have an empty trigger, so an
// empty name is never reported as known.
bool AnimatorController::HasTrigger(const std::string& trigger) const {
    for (const auto& t : transitions)
        if (!t.trigger.empty() && t.trigger == trigger) return true;
    return false;
}

bool AnimatorController::Parse(const std::string& text, const std::string& file, AnimatorController& out,
                               std::string& error) {
    AnimatorController c;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "defaultState", "states", "transitions"});
        // At least one state is required, because defaultState is 0 when not given and must index
        // a real entry.
        if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
            ctx.At("states").Fail("a list of one or more states", root.contains("states") ? root["states"] : nlohmann::json());
        media::ForEachListed(root, ctx, "states", "a list of one or more states", "a state {\"name\", \"clip\"}",
                             [&](const nlohmann::json& s, const ReadContext& at) {
            media::OnlyKeys(s, at, {"name", "clip"});
            AnimatorStateInfo info;
            media::ReadKey(s, at, "name", info.name, true);
            // stateIndex reads "Any" as every state, so a state of that name could not be told
            // apart in a transition's "from".
            if (info.name.empty() || info.name == "Any") at.At("name").Fail("a state name other than \"Any\"", s["name"]);
            // FindState returns the first match, so a second state of the same name could never be
            // reached by name.
            if (c.FindState(info.name) >= 0) at.At("name").FailText("state \"" + info.name + "\" is listed twice");
            if (s.contains("clip")) {
                std::string path;
                media::ReadKey(s, at, "clip", path);
                std::string why;
                // Loading the clip here reports a bad path against this controller's description
                // instead of when the state is played.
                info.clip = AssetDatabase::Load<AnimationClip>(path, &why);
                if (!info.clip) at.At("clip").FailText(why);
            }
            c.states.push_back(std::move(info));
        });
        // With states Idle, Launch and Flying, "Flying" gives 2; "Any" gives -1, but only where
        // allowAny is set, as for "from".
        auto stateIndex = [&](const ReadContext& at, const nlohmann::json& v, bool allowAny) {
            std::string name;
            FieldCodec<std::string>::Read(name, v, at);
            if (allowAny && name == "Any") return -1;
            int i = c.FindState(name);
            if (i < 0) at.FailText("no state \"" + name + "\"");
            return i;
        };
        if (root.contains("defaultState")) c.defaultState = stateIndex(ctx.At("defaultState"), root["defaultState"], false);
        media::ForEachListed(root, ctx, "transitions", "a list of transitions",
                             "a transition {\"from\", \"to\", \"trigger\" or \"atEnd\"}",
                             [&](const nlohmann::json& t, const ReadContext& at) {
            media::OnlyKeys(t, at, {"from", "to", "trigger", "atEnd"});
            if (!t.contains("from") || !t.contains("to")) at.FailText("a transition needs \"from\" and \"to\"");
            AnimatorTransition tr;
            tr.from = stateIndex(at.At("from"), t["from"], true);
            tr.to = stateIndex(at.At("to"), t["to"], false);
            bool atEnd = false;
            media::ReadKey(t, at, "trigger", tr.trigger);
            media::ReadKey(t, at, "atEnd", atEnd);
            // Exactly one of the two must be given. With trigger "Launch" alone the test is false
            // == true, so it passes; with neither it is true == true, and with both false ==
            // false, so both are refused. An empty trigger counts as none.
            if (tr.trigger.empty() == !atEnd) at.FailText("a transition needs either a \"trigger\" or \"atEnd\": true");
            // The animator compares an at-end transition's "from" with its current state index,
            // which -1 would never match.
            if (atEnd && tr.from < 0) at.FailText("an \"atEnd\" transition needs a state to leave, not \"Any\"");
            c.transitions.push_back(std::move(tr));
        });
    }, error);
    if (!ok) return false;
    out.states = std::move(c.states);
    out.transitions = std::move(c.transitions);
    out.defaultState = c.defaultState;
    return true;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path, std::string& error) {
    return media::LoadNamed<AnimatorController>(path, "animators", "an animator controller", error);
}

}  // namespace arbook
