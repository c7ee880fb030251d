#pragma once
// The version of the contract between the main program and its plug-ins.
// A plug-in built against another version is refused at load time.

namespace tessary {

constexpr int prototype_interface_version = 1;

}  // namespace tessary
