#pragma once

#include "core/common/error.h"

namespace common {

// Runs a step that the caller is meant to go on past when it fails: the
// program's own errors (a refused database step, a move off the ends of a
// recordset) are dropped here, visibly, instead of in scattered empty catch
// blocks. Every caller says why skipping is right for it.
template <typename Step> void skipOnFailure(Step&& step)
{
    try {
        step();
    } catch (const Error&) {
    }
}

} // namespace common
