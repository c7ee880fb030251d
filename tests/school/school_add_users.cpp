// school_add_users SETTINGS DATA CLASS PREFIX COUNT: adds COUNT users named
// PREFIX0, PREFIX1, ... to CLASS, one change at a time, as a second machine
// sharing the data folder would. Exit status 0 when every one was added.

#include "school/school.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fputs("usage: school_add_users SETTINGS DATA CLASS PREFIX COUNT\n", stderr);
        return 2;
    }
    tessary::School school(args[1], args[2]);
    (void)school.load();
    const int count = args[5].toInt();
    for (int i = 0; i < count; ++i) {
        if (!school.add_user(args[3], args[4] + QString::number(i))) {
            for (const auto& m : school.take_messages())
                std::fprintf(stderr, "%s\n", qUtf8Printable(m.text));
            return 1;
        }
    }
    return 0;
}
