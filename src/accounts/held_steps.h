#pragma once
// Steps completed while the chosen child's progress has not loaded (the store out of reach when the app
// started, a reload in flight). They are kept in the data folder, <data>/accounts/held-steps.json, until
// the progress they went into has been saved, so that neither a load that fails nor the end of the run
// loses them: the next load of that child's progress, in this run or a later one, records them.
#include <filesystem>
#include <string>
#include <vector>

namespace arbook {

struct HeldStep {
    std::string parentId;
    std::string childId;  // "" while no child is chosen: it goes to the child whose progress loads next
    std::string appId;
    std::string experiment;
    std::string step;
    bool operator==(const HeldStep&) const = default;
};

class HeldSteps {
public:
    // Every step held, oldest first; the file is read on first use.
    static const std::vector<HeldStep>& All();
    // Keeps a step (once). A file that cannot be written is one error line per cause (WriteFailures);
    // the step is held in memory all the same.
    static void Add(const HeldStep& step);
    // The steps are in a saved progress now.
    static void Remove(const std::vector<HeldStep>& steps);
    static std::filesystem::path File();
    // Forgets the copy in memory (the file stays, as for a new run).
    static void Reset();
};

}  // namespace arbook
