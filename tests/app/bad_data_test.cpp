// Damaged and hostile data files, as a typo or a broken download makes them: each is refused with a
// clear error that names its file and line (exit code 2 for `arbook play`), or runs bounded with one
// warning; never a crash, a hang or gigabytes of memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "support/engine_fixture.h"
#include "support/run_arbook.h"

using namespace arbook::testing;

namespace {

// A count of zero or less gives an empty string, so NestedObjects(1) comes out as one plain object
// with nothing wrapped round it.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string Scene(const std::string& objects) { return R"({"format": 1, "scene": "S", "objects": [)" + objects + "]}"; }

// Objects each the only child of the one before.
std::string NestedObjects(int levels) {
    // The openers and closers must be equal in number, one pair fewer than the levels, because the
    // innermost object has no children. Each pair adds two levels of JSON, an object and an array.
    // Inside the scene's own two levels, object 130 therefore sits at JSON level 261: under the
    // limit of 300 for nested text, but over the limit of 128 for objects, so the two nesting
    // cases reach different checks.
    return Repeat(R"({"name": "A", "children": [)", levels - 1) + R"({"name": "A"})" + Repeat("]}", levels - 1);
}

// The fields are a JSON object given as text. The name Sparks is repeated in the warning that the
// simulation speed case expects, so the two must change together.
std::string Particles(const std::string& fields) {
    return Scene(R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": )" + fields + "}]}");
}

// A template of eight instances of the next one: seven files make 8^6 objects.
std::map<std::string, std::string> TemplateBomb() {
    std::map<std::string, std::string> files;
    // Each level has eight times the instances of the one before: 1 of t0, 8 of t1, up to 262144
    // of t6. Levels t0 to t5 add up to 37449 objects, still under the limit of 65536, so the
    // seventh file is needed to pass it.
    for (int i = 0; i < 7; ++i) {
        std::string kids;
        // The last file, t6, gets an empty list of children. That ends the chain, so the load is
        // refused for its size and not for a template that does not exist or a cycle.
        if (i < 6)
            for (int k = 0; k < 8; ++k) kids += std::string(k ? "," : "") + R"({"prefab": "prefabs/t)" + std::to_string(i + 1) + "\"}";
        // The key carries the folder and ".json", while the references to it leave the extension
        // out: "prefabs/t1" names the file prefabs/t1.json.
        files["prefabs/t" + std::to_string(i) + ".json"] =
            R"({"format": 1, "object": {"name": "T", "children": [)" + kids + "]}}";
    }
    files["scenes/S.json"] = Scene(R"({"prefab": "prefabs/t0"})");
    return files;
}

// A script including the next one twelve times, five deep, the last with twelve actions: 12^5 actions.
std::map<std::string, std::string> IncludeFanOut() {
    // The scene needs an object called A because the actions in i5.json name it.
    std::map<std::string, std::string> files{{"scenes/S.json", Scene(R"({"name": "A"})")}};
    const std::string head = R"({"format": 1, "actions": [)";
    // The files s.json and i1.json to i4.json each include the next one twelve times, so i5.json
    // is reached 12 * 12 * 12 * 12 * 12 = 248832 times. That alone is beyond the limit of 100000
    // actions, though the six files on disk stay tiny.
    for (int i = 0; i < 5; ++i) {
        std::string include = R"({"at": 0, "do": "include", "script": "i)";
        include += std::to_string(i + 1) + R"(.json"})";
        // The first round writes s.json, the name that the script arguments pass, and later rounds
        // write i1.json to i4.json. Eleven includes with a comma and one without make twelve,
        // since JSON allows no comma after the last element.
        files[i ? std::string("i").append(std::to_string(i)).append(".json") : std::string("s.json")] = head + Repeat(include + ",", 11) + include + "]}";
    }
    const std::string action = R"({"at": 0, "do": "activate", "object": "A"})";
    files["i5.json"] = head + Repeat(action + ",", 11) + action + "]}";
    return files;
}

TEST(BadData, EachIsRefusedClearlyOrRunsBounded) {
    struct Case {
        const char* what;
        // Keys are paths relative to the content folder and values are the whole text of each
        // file; the loop below makes the folders they need.
        std::map<std::string, std::string> files;  // under the content folder
        std::vector<std::string> args;             // after "play --content DIR --headless --data DIR"
        int exitCode;
        // A fragment to look for in the output. It starts at the file name or later, because the
        // folder in front of it is a temporary one that differs from run to run.
        std::string expected;
        // Opening a pipe for reading normally blocks until somebody writes to it, so these cases
        // would hang if the command opened the path before checking what kind of file it is. The
        // default lets the other rows leave this member out.
        std::vector<std::string> fifos = {};  // named pipes under the content folder, nobody writing to them
    };
    // Three frames give the cases that do run a fixed end. They also show that a warning is not
    // repeated on each frame.
    const std::vector<std::string> scene{"--scene", "S", "--frames", "3"};
    // The "@" stands for the content folder, whose path is not known until the loop has made it.
    const std::vector<std::string> withScript{"--scene", "S", "--frames", "3", "--script", "@/s.json"};
    const std::string empty = Scene(R"({"name": "A"})");
    // A refused row expects exit code 2, and a row that plays to its end expects 0. Rows share no
    // files, so their order does not matter.
    const Case cases[] = {
        // Nesting.
        {"children 5000 deep", {{"scenes/S.json", Scene(NestedObjects(5000))}}, scene, 2,
         "S.json:1: nested deeper than 300 levels"},
        {"objects 130 deep", {{"scenes/S.json", Scene(NestedObjects(130))}}, scene, 2,
         "objects nest deeper than 128 levels"},
        {"script 20000 deep", {{"scenes/S.json", empty}, {"s.json", Repeat("[", 20000) + Repeat("]", 20000)}},
         withScript, 2, "s.json: line 1: nested deeper than 300 levels"},
        // Numbers.
        {"number beyond a double", {{"scenes/S.json", Scene(R"({"name": "A", "position": [1e400, 0, 0]})")}}, scene, 2,
         "S.json:1: number overflow"},
        {"layer beyond 32 bits", {{"scenes/S.json", Scene(R"({"name": "A", "layer": 4294967301})")}}, scene, 2,
         "expected integer from -2147483648 to 2147483647, found number 4294967301"},
        {"position beyond a float", {{"scenes/S.json", Scene(R"({"name": "A", "position": [1e300, 0, 0]})")}}, scene,
         2, "expected 3D vector [x, y, z] of finite numbers"},
        {"integer field of 1e12", {{"scenes/S.json", Particles(R"({"main": {"maxParticles": 1e12}})")}}, scene, 2,
         "expected integer from -2147483648 to 2147483647, found number 1000000000000"},
        {"enum out of range",
         {{"scenes/S.json", Scene(R"({"name": "A", "components": [{"type": "Camera", "fields": {"clearFlags": -5}}]})")}},
         scene, 2, R"(field "clearFlags" expected one of "Skybox" "SolidColor" "Depth" "Nothing", found number -5)"},
        // Bounded loops.
        {"simulation speed 1e8", {{"scenes/S.json", Particles(R"({"main": {"simulationSpeed": 1e8}})")}}, scene, 0,
         "[warning] ParticleSystem \"Sparks\": more than 200 steps in one frame"},
        {"emission rate 1e30", {{"scenes/S.json", Particles(R"({"emission": {"rateOverTime": 1e30}})")}}, scene, 0, ""},
        // The command line.
        {"--dt nan", {{"scenes/S.json", empty}}, {"--scene", "S", "--dt", "nan"}, 2, "--dt must be in (0, 1] seconds"},
        {"--frames -3", {{"scenes/S.json", empty}}, {"--scene", "S", "--frames", "-3"}, 2,
         "--frames must be a whole number from 0 to 100000000"},
        {"--seconds -5", {{"scenes/S.json", empty}}, {"--scene", "S", "--seconds", "-5"}, 2,
         "--seconds must be from 0 to 100000"},
        {"--seconds 1e30", {{"scenes/S.json", empty}}, {"--scene", "S", "--seconds", "1e30"}, 2,
         "--seconds must be from 0 to 100000"},
        {"--dt 1e-30 --seconds 1", {{"scenes/S.json", empty}}, {"--scene", "S", "--dt", "1e-30", "--seconds", "1"}, 2,
         "--seconds at this --dt is more than 100000000 frames"},
        // Scripts follow the scene files' rules.
        {"misspelt action member",
         {{"scenes/S.json", empty},
          {"s.json", "{\"format\": 1, \"actions\": [\n{\"at\": 0, \"do\": \"activate\", \"object\": \"A\", \"rotaton\": 1}]}"}},
         withScript, 2, "s.json:2: unknown member \"rotaton\" in a \"activate\" action"},
        // Scripts that never end or multiply.
        {"include fan-out", IncludeFanOut(), withScript, 2,
         ".json:1: the script and its includes hold more than 100000 actions"},
        {"script of 17 MiB", {{"scenes/S.json", empty}, {"s.json", std::string(17 << 20, ' ')}},
         withScript, 2, "s.json\": larger than 16 MiB"},
        {"--script /dev/zero", {{"scenes/S.json", empty}}, {"--scene", "S", "--script", "/dev/zero"}, 2,
         "cannot read \"/dev/zero\": not a regular file"},
        {"--script a pipe", {{"scenes/S.json", empty}}, withScript, 2, "s.json\": not a regular file", {"s.json"}},
        {"include of a pipe",
         {{"scenes/S.json", empty}, {"s.json", R"({"format": 1, "actions": [{"at": 0, "do": "include", "script": "p.json"}]})"}},
         withScript, 2, "s.json:1: \"include\": cannot read \"" , {"p.json"}},
        {"script format 1.0", {{"scenes/S.json", empty}, {"s.json", R"({"format": 1.0, "actions": []})"}}, withScript,
         2, "a script is {\"format\": 1"},
        // Templates that multiply.
        {"template bomb", TemplateBomb(), scene, 2,
         "one load makes more than 65536 objects (templates: "},
        // A damaged model is left out; its scene plays on.
        {"model index view naming no buffer",
         {{"scenes/S.json", Scene(R"({"name": "A", "components": [{"type": "ModelInstance", "fields": {"model": {"asset": "models/Bad"}}}]})")},
          {"models/Bad.gltf", R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}],
             "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
             "buffers": [{"byteLength": 42, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIA"}],
             "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 3, "byteOffset": 36, "byteLength": 6}],
             "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                           {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})"}},
         scene, 0, "models/Bad.gltf: mesh 0 primitive 0: index buffer view 1 names no buffer; it is left out of the scene"},
        // Raw bytes that are not UTF-8 are escaped in the error.
        {"non-UTF-8 key", {{"scenes/S.json", Scene("{\"name\": \"A\", \"nam\xff\": 1}")}}, scene, 2,
         "S.json:1: syntax error while parsing object key - invalid string: ill-formed UTF-8 byte; last read: '\"nam\\xff'"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case's files, pipes and saved data from reaching
        // the next; it holds both the content and the data folder.
        TempDir dir;
        const auto content = dir.path() / "content";
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories((content / path).parent_path());
            WriteFile((content / path).string(), text);
        }
        for (const auto& path : c.fifos) {
            // A pipe's folder may not exist yet if the case has no files, and making it again does
            // no harm. Only the content folder itself is made, so a pipe's path must not name a
            // subfolder.
            std::filesystem::create_directories(content);
            // The pipe must not share its name with an entry in the case's files, since mkfifo
            // fails on an existing path. A failure here ends the whole test, while the checks
            // after the run let the remaining cases go on.
            ASSERT_EQ(::mkfifo((content / path).c_str(), 0600), 0) << c.what;
        }
        std::vector<std::string> args{"play", "--content", content.string(), "--headless", "--data",
                                      (dir.path() / "data").string()};
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // leading "@". With "@/s.json" the first character is dropped and the content folder's
        // path goes before "/s.json".
        for (const auto& a : c.args) args.push_back(a.rfind("@", 0) == 0 ? content.string() + a.substr(1) : a);
        auto r = RunArbook(args);
        // The output is cut to 2000 characters in the failure message only; the checks themselves
        // see all of it.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.output.substr(0, 2000);
        EXPECT_TRUE(r.Has(c.expected)) << c.what << "\n" << r.output.substr(0, 2000);
        if (c.exitCode == 0) {
            // Cases that run must also warn the right number of times: exactly once over the three
            // frames if the expected text names a ParticleSystem, as with the simulation speed of
            // 1e8, and otherwise not at all, as with the emission rate of 1e30.
            EXPECT_EQ(r.Count("[warning] ParticleSystem"), c.expected.find("ParticleSystem") == std::string::npos ? 0 : 1)
                << c.what;
        }
    }
}

}  // namespace
