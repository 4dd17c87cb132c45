// Starts the TDS stand-in for manual runs:
//   trivanta-tds-standin [port] [database] [password]
// and serves until standard input closes or a line "quit" is read.
#include <csignal>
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
    try {
        trivanta::standin::TTdsStandinServer server(options);
        server.Start(static_cast<std::uint16_t>(port));
        std::cout << "TDS stand-in listening on 127.0.0.1:" << server.Port() << "\n"
                  << server.ConnectionString() << std::endl;
        std::string line;
        while (std::getline(std::cin, line) && line != "quit") {
        }
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
