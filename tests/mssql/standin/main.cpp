// Starts the TDS stand-in for manual runs:
//   trivanta-tds-standin [port] [database] [password]
// prints its connection string and serves until interrupted (SIGINT or SIGTERM).
#include <signal.h>

#include <iostream>
#include <string>

#include "server.h"

int main(int argc, char** argv) {
    trivanta::standin::TStandinOptions options;
    const int port = argc > 1 ? std::stoi(argv[1]) : 0;
    if (argc > 2)
        options.Database = argv[2];
    if (argc > 3)
        options.Password = argv[3];
    // Blocked before the server's threads start, so only sigwait sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    try {
        trivanta::standin::TTdsStandinServer server(options);
        server.Start(static_cast<std::uint16_t>(port));
        std::cout << "TDS stand-in listening on 127.0.0.1:" << server.Port() << "\n"
                  << server.ConnectionString() << std::endl;
        int received = 0;
        sigwait(&stop_signals, &received);
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
