#pragma once
// The version of the contract between the main program and its plug-ins:
// the layout and the order of the virtual operations of Prototype and
// Attribute. Raise it whenever either changes. Every plug-in exports
//   extern "C" int tessary_plugin_interface_version();
// returning the version it was built with; the loader refuses any other.

namespace tessary {

constexpr int prototype_interface_version = 1;

// The name of that export.
inline constexpr const char* plugin_interface_version_export = "tessary_plugin_interface_version";

} // namespace tessary
