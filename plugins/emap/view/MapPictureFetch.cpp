#include "plugins/emap/view/MapPictureFetch.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <memory>

#include "ftpstream/IZFtpStream.h"

namespace {

struct StreamRelease {
    void operator()(IZFtpStream* stream) const {
        if (stream) stream->Release();
    }
};

}  // namespace

MapFetchResult FetchMapPicture(const MapFtpAccount& account, const std::string& host, const std::string& path,
                               QImage& picture) {
    picture = QImage();
    MapFetchResult result;
    const std::string where = "ftp://" + account.user + "@" + host + ":" + std::to_string(account.port) + path;
    std::unique_ptr<IZFtpStream, StreamRelease> stream(ZCreateFtpStream());
    if (!stream) {
        result.error = "no FTP reader";
        return result;
    }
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
    QByteArray bytes(buffer, static_cast<int>(size[0]));
    stream->FreeBuffer(buffer);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    const QSize side = reader.size();
    if (side.width() > kMaxMapSide || side.height() > kMaxMapSide) {
        result.error = where + " is " + std::to_string(side.width()) + "x" + std::to_string(side.height()) +
                       ", larger than " + std::to_string(kMaxMapSide) + " pixels on a side";
        return result;
    }
    // Qt refuses pictures above its allocation limit (128 MiB here); a map up
    // to the side limit may take 1 GiB decoded.
    const int neededMiB = kMaxMapSide / 1024 * kMaxMapSide / 1024 * 4;
    if (QImageReader::allocationLimit() < neededMiB) QImageReader::setAllocationLimit(neededMiB);
    QImage decoded;
    if (!reader.read(&decoded)) {
        result.error = where + " is not a picture that can be decoded: " + reader.errorString().toStdString();
        return result;
    }
    picture = std::move(decoded);
    result.ok = true;
    return result;
}
