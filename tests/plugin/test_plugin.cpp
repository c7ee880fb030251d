// A plug-in that the loader must handle carefully, in three variants:
// WRONG_VERSION exports everything but another interface version;
// DECORATED exports its abstract objects only under the underscored name;
// NO_EXPORTS has the right version and no enumeration at all; THROWS
// throws from its enumeration.

#include "prototype/prototype.h"
#include "prototype/prototype_interface.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

[[maybe_unused]] tessary::Prototype* extra_frame() noexcept
{
    static int calls = 0;
    static tessary::Prototype frame(nullptr);
    if (calls++ % 2 == 1) {
        return nullptr;
    }
    frame.set_name("Extra frame");
    return &frame;
}

} // namespace

#if defined(TEST_PLUGIN_WRONG_VERSION)
TEST_EXPORT int tessary_plugin_interface_version() noexcept
{
    return tessary::prototype_interface_version + 1;
}
TEST_EXPORT tessary::Prototype* LoadAbstractObjects() noexcept
{
    return extra_frame();
}
TEST_EXPORT tessary::Prototype* LoadFuncRelations() noexcept
{
    return extra_frame();
}
#elif defined(TEST_PLUGIN_DECORATED)
TEST_EXPORT int tessary_plugin_interface_version() noexcept
{
    return tessary::prototype_interface_version;
}
TEST_EXPORT tessary::Prototype* _LoadAbstractObjects() noexcept
{
    return extra_frame();
}
#elif defined(TEST_PLUGIN_THROWS)
#include <stdexcept>
TEST_EXPORT int tessary_plugin_interface_version() noexcept
{
    return tessary::prototype_interface_version;
}
TEST_EXPORT tessary::Prototype* LoadAbstractObjects()
{
    throw std::runtime_error("broken plug-in");
}
#else
TEST_EXPORT int tessary_plugin_interface_version() noexcept
{
    return tessary::prototype_interface_version;
}
#endif
