#pragma once

#include <QString>

namespace letters {

// A letter window that takes its template from the templates window: the
// templates window writes the chosen template's name and the path of its
// stored copy into it; an empty path means that no template is chosen.
class TemplateReceiver
{
public:
    virtual ~TemplateReceiver() = default;
    virtual void receiveTemplate(const QString& name, const QString& path) = 0;
};

} // namespace letters
