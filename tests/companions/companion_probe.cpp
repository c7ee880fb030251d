// Writes its arguments and the companion variables of its environment, one
// a line, to the file named by TESSARY_PROBE_OUT, then ends.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char* argv[])
{
    const char* out_path = std::getenv("TESSARY_PROBE_OUT");
    if (!out_path)
        return 2;
    std::FILE* out = std::fopen(out_path, "w");
    if (!out)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "arg=%s\n", argv[i]);
    for (const char* name : {"TESSARY_TOKEN", "TESSARY_PORT_SERVER", "TESSARY_PORT_EDITOR", "TESSARY_PORT_GRAPHER"}) {
        const char* value = std::getenv(name);
        std::fprintf(out, "%s=%s\n", name, value ? value : "(unset)");
    }
    std::fclose(out);
    return 0;
}
