#pragma once
// A process-wide list of the enabled components of one kind, in the order they became enabled, for steps
// that walk them every frame (the render step's draw sources). A component holds an Entry and joins in
// OnEnable, leaves in OnDisable and its destructor.
#include <algorithm>
#include <vector>

namespace arbook {

template <class T>
class EnabledList {
public:
    static const std::vector<T*>& Items() { return List(); }

    class Entry {
    public:
        void Join(T* item) {
            if (in_) return;
            List().push_back(item);
            in_ = true;
        }
        void Leave(T* item) {
            if (!in_) return;
            std::erase(List(), item);
            in_ = false;
        }

    private:
        bool in_ = false;
    };

private:
    static std::vector<T*>& List() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace arbook
