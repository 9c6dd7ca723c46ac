/*
 * Runs one fetch straight through: log in over FTP, read the whole file into memory, check the
 * size its header declares, then decode it at the size MapDecodeSize picks. Every early return
 * carries an error text, and the output picture stays null until the last step succeeds. The
 * cancel flag is looked at by the transfer, by each read of the decoder and again after both
 * stages.
 */
#include "plugins/emap/view/MapPictureFetch.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

#include "common/ReleasePtr.h"
#include "ftpstream/IZFtpStream.h"

namespace {

std::string SideText(QSize side) { return std::to_string(side.width()) + "x" + std::to_string(side.height()); }

// The picture's bytes for the decoder, which run dry once the load is no
// longer wanted: a decode that reads as it goes (PNG) then ends at once.
class CancellableBuffer : public QBuffer {
public:
    // Neither the bytes nor the flag is copied, so both must outlive the device.
    CancellableBuffer(QByteArray* bytes, const std::atomic<bool>* cancel) : QBuffer(bytes), m_cancel(cancel) {}

protected:
    qint64 readData(char* data, qint64 size) override {
        // -1 is a read error to the decoder, which makes it give up instead of waiting for more.
        if (m_cancel && m_cancel->load()) return -1;
        return QBuffer::readData(data, size);
    }

private:
    const std::atomic<bool>* m_cancel;
};

}  // namespace

QSize MapDecodeSize(QSize side, int64_t byteBudget) {
    if (side.width() <= 0 || side.height() <= 0) return QSize();
    // At four bytes a pixel, a byte budget of 128 MiB allows 33,554,432 pixels.
    const int64_t pixels = std::min(kMapPixelBudget, byteBudget / 4);
    int64_t width = side.width();
    int64_t height = side.height();
    // 12000x10000 is over 67,108,864 pixels, so it becomes 6000x5000. The floor of 1 keeps a very
    // thin picture from reaching a zero side.
    while (width * height > pixels && (width > 1 || height > 1)) {
        width = std::max<int64_t>(1, width / 2);
        height = std::max<int64_t>(1, height / 2);
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

MapFetchResult FetchMapPicture(const MapFtpAccount& account, const std::string& host, const std::string& path,
                               QImage& picture, const std::atomic<bool>* cancel) {
    picture = QImage();
    MapFetchResult result;
    const std::string where = "ftp://" + account.user + "@" + host + ":" + std::to_string(account.port) + path;
    ReleasePtr<IZFtpStream> stream(ZCreateFtpStream());
    if (!stream) {
        result.error = "no FTP reader";
        return result;
    }
    stream->SetReadLimit(kMapTransferCapMs, cancel);
    if (stream->Connect(host.c_str(), account.port, account.user.c_str(), account.password.c_str(),
                        kMapConnectTimeoutMs) != 0) {
        result.error = "cannot log in to " + where;
        return result;
    }
    char* buffer = nullptr;
    uint32_t size[2] = {0, 0};
    if (stream->ReadFile(path.c_str(), &buffer, size) != 0 || !buffer) {
        result.error = "cannot read " + where + " whole (missing, empty, too large, cut short or timed out)";
        return result;
    }
    // The array holds its own copy, so the stream's buffer and the connection can go before the
    // slow decode.
    QByteArray bytes(buffer, static_cast<int>(size[0]));
    stream->FreeBuffer(buffer);
    stream.reset();
    if (cancel && cancel->load()) {
        result.error = "the fetch of " + where + " was ended";
        return result;
    }
    CancellableBuffer device(&bytes, cancel);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device);
    const QSize side = reader.size();
    // An unknown size is -1 by -1, whose product 1 passes here; MapDecodeSize then returns an
    // empty size for it.
    if (int64_t{side.width()} * side.height() > kMapRefusedPixels) {
        result.error = where + " is too large to show (" + SideText(side) + ", more than " +
                       std::to_string(kMapRefusedPixels) + " pixels)";
        return result;
    }
    // Qt's allocation limit is the process's and stays as it is: the budget
    // keeps within it, so no picture needs it raised.
    const int64_t limit = static_cast<int64_t>(QImageReader::allocationLimit()) * 1024 * 1024;
    // Qt's limit is in megabytes, and 0 means no limit, so only a positive one may lower the
    // budget.
    const QSize decoded = MapDecodeSize(side, limit > 0 ? std::min(kMapByteBudget, limit) : kMapByteBudget);
    if (decoded.isEmpty()) {
        result.error = where + " is not a picture that can be decoded: " + reader.errorString().toStdString();
        return result;
    }
    if (decoded != side) reader.setScaledSize(decoded);
    QImage image;
    const bool read = reader.read(&image);
    // Tested before the read's result, since a cancelled decode also fails and would be reported
    // as a bad picture.
    if (cancel && cancel->load()) {
        result.error = "the fetch of " + where + " was ended";
        return result;
    }
    if (!read) {
        result.error = where + " is not a picture that can be decoded (" + SideText(side) +
                       "): " + reader.errorString().toStdString();
        return result;
    }
    picture = std::move(image);
    result.ok = true;
    return result;
}
