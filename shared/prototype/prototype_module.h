#pragma once
// The module whose resources a prototype uses: the plug-in library for
// built-in classes, the main program for library entities. It stands in for
// string and bitmap resources: ids map to names and to pictures drawn in code.

#include <QImage>
#include <QString>

namespace tessary {

class PrototypeModule {
public:
    virtual ~PrototypeModule() = default;
    // The string with that id; a null QString when there is none.
    virtual QString load_string(int id) const = 0;
    // The bitmap with that id; a null QImage when there is none.
    virtual QImage load_bitmap(int id) const = 0;
};

} // namespace tessary
