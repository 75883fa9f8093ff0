// The host program's window from start to end (see acwindow/window.h).
#include <QApplication>
#include <algorithm>
#include <exception>
#include <iostream>

#include "acwindow/window.h"

namespace host {

int runWindowProgram(WindowProgram& program) {
    QApplication app(*program.argc, program.argv);
    WindowSession session(program.options);
    try {
        if (!program.script.empty()) session.playScript(program.script, 250);
    } catch (const std::exception& e) {
        std::cerr << "cadhost: " << e.what() << "\n";
        return 2;
    }
    if (!program.recordFile.empty() && !session.record(program.recordFile)) {
        std::cerr << "cadhost: cannot write the record " << program.recordFile << "\n";
        return 2;
    }
    if (program.start && !program.start(session.host())) return 1;
    int status = session.run();
    if (program.finish) status = std::max(status, program.finish(session.host()));
    return status;
}

}  // namespace host

extern "C" int acwindow_run_v1(host::WindowProgram* program) {
    return host::runWindowProgram(*program);
}
