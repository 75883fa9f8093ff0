// PNG pictures encoded with their progress told.
#include "png_output.h"

#include <QBuffer>

namespace host::paint {

namespace {

/// A buffer that tells the progress before each piece the encoder writes,
/// and refuses the piece (the encoder then gives up) once it is stopped.
class ToldBuffer : public QBuffer {
public:
    ToldBuffer(QByteArray* bytes, const DrawProgress& progress)
        : QBuffer(bytes), progress_(progress) {}
    bool stopped() const { return stopped_; }

protected:
    qint64 writeData(const char* data, qint64 size) override {
        if (progress_ && !stopped_ && !progress_(1.0)) stopped_ = true;
        return stopped_ ? -1 : QBuffer::writeData(data, size);
    }

private:
    const DrawProgress& progress_;
    bool stopped_ = false;
};

}  // namespace

bool encodePng(const QImage& image, QByteArray& bytes, const DrawProgress& progress,
               bool* stopped) {
    ToldBuffer buffer(&bytes, progress);
    buffer.open(QIODevice::WriteOnly);
    const bool saved = image.save(&buffer, "PNG");
    if (stopped) *stopped = buffer.stopped();
    return saved && !buffer.stopped();
}

}  // namespace host::paint
