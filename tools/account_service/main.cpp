// account_service: the account service on 127.0.0.1 over HTTPS, for running and testing the
// game without the real service. SMS codes are printed here instead of being sent.

#include <signal.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "AccountService.h"

int main(int argc, char** argv) {
    CLI::App cli{"Local account service for Vornex: HTTPS on 127.0.0.1 only."};
    cli.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("account_service: ") + error.what() + " (see --help)\n";
    });
    account_service::AccountService::Options options;
    std::string certDir;
    cli.add_option("--port", options.port, "Port on 127.0.0.1; 0 picks a free one (printed)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--cert-dir", certDir,
                   "Folder of cert.pem and key.pem; a self-signed pair is made there when absent "
                   "(default: a new temporary folder)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error);
    }
    options.certDir = certDir;
    options.output = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };

    // Block the stop signals before the server's threads start, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    account_service::AccountService service;
    const engine::Status started = service.start(options);
    if (!started.ok()) {
        std::fprintf(stderr, "account_service: %s\n", started.error().c_str());
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    service.stop();
    return 0;
}
