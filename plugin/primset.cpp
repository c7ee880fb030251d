// primset: the plug-in library of built-in entities and relations.

#include "prototype/prototype_interface.h"

extern "C" __attribute__((visibility("default"))) int primset_interface_version()
{
    return tessary::prototype_interface_version;
}
