#pragma once

#include <QString>

namespace common {

// What a failed file operation ran into, as a sentence a user understands,
// from the system's error number (errno). The system's own texts are English
// and are never shown.
QString fileFailureReason(int errorNumber);

} // namespace common
