// The error of getting and keeping the RFC collection: a message that says
// what failed and why, in words a user can act on.
#pragma once

#include "platform/Exceptions.h"

class ESyncError : public Exception {
public:
    using Exception::Exception;
};
