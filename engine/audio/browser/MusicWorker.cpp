// The browser's music worker: the page gives the game one thread, whose frames fill the
// buffer. The device plays its blocks on that same thread between frames and only copies, so
// a block never waits for the decoder: a second is decoded ahead, and the frame loop runs a
// pass at least every quarter of a second even when nothing moves.

#include "engine/audio/MusicWorker.h"

#include "engine/audio/MusicStream.h"

namespace engine {

struct MusicWorker::Thread {};

MusicWorker::MusicWorker(MusicStream& stream) : m_stream(stream) {
    m_stream.pump();
}

MusicWorker::~MusicWorker() = default;

void MusicWorker::afterRead() {}

void MusicWorker::frame() {
    m_stream.pump();
}

bool MusicWorker::deviceDecodesWhenDry() {
    return false;
}

}  // namespace engine
