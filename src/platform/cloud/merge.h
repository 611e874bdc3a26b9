#pragma once
// The one merge of a set-with-merge, shared by every storage backend: sent fields replace the stored
// fields of the same name, other stored fields stay, a map sent onto a stored map merges field by
// field (at every depth), and everything else (lists, scalars, a map onto a non-map) replaces.
// Null is a value like any other: sending null stores null, it deletes nothing.
#include "platform/cloud/value.h"

namespace arbook::cloud {

void MergeFields(ValueMap& stored, const ValueMap& sent);

}  // namespace arbook::cloud
