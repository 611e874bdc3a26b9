#pragma once
// The outcome of a cloud call: the engine's background task (platform/core/task.h) with the cloud's error codes.
#include "platform/cloud/error.h"
#include "platform/core/task.h"

namespace arbook::cloud {

using arbook::TaskStatus;
template <class T>
using Task = arbook::BackgroundTask<T, ErrorCode>;
template <class T>
using TaskSource = arbook::BackgroundTaskSource<T, ErrorCode>;

}  // namespace arbook::cloud
