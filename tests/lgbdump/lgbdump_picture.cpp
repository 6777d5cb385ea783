// lgbdump --picture FILE [--fit WIDTH HEIGHT]
//
// Loads FILE through the picture loader of the file previews, by the kind its name gives (BMP or
// JPEG), fitted into WIDTH x HEIGHT when given as a preview area is. Prints width= and height= of
// the picture loaded; a refused file prints refused=<reason> (cannot-read, wrong-signature,
// too-large, damaged) and ends with status 3.
#include <cstdio>
#include <string>
#include <vector>

#include "common/bitmapimage.h"
#include "common/filekinds.h"
#include "lgbdump.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

int picture(const Args& args) {
    QSize fit;
    if (args.size() == 5 && args[2] == "--fit") {
        fit = QSize(platform::parseAtoi(args[3]), platform::parseAtoi(args[4]));
        if (fit.width() <= 0 || fit.height() <= 0) return usage();
    } else if (args.size() != 2) {
        return usage();
    }
    const std::string& path = args[1];
    const common::LoadedPicture loaded =
        common::loadPictureFile(QString::fromStdString(path), common::GetFileKind(path), fit);
    if (loaded.image.isNull()) {
        std::printf("refused=%s\n", common::WJpeg::refusalName(loaded.refusal));
        return 3;
    }
    std::printf("width=%d\nheight=%d\n", loaded.image.width(), loaded.image.height());
    return 0;
}

const VerbRegistration registration("--picture", "--picture FILE [--fit WIDTH HEIGHT]", picture);

}  // namespace
}  // namespace lgbdump
