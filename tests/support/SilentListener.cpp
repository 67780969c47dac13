/*
 * Opens a listening socket on a loopback port that the system picks, and keeps its address as an
 * https origin for clients to try.
 */
#include "support/SilentListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

SilentListener::SilentListener() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which asks for any free one; getsockname below reads back the
    // number chosen.
    EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(m_socket, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_origin = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

SilentListener::~SilentListener() {
    close();
}

void SilentListener::close() {
    if (m_socket >= 0) {
        ::close(m_socket);
        // The mark makes a second close, such as the destructor's, do nothing.
        m_socket = -1;
    }
}

}  // namespace testing_support
