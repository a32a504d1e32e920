// The desktop application's files as `cmake --install` puts them under a prefix,
// validated by freedesktop's and AppStream's own tools, and its icons.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>

#include "packaging/tests/package_tools.h"

namespace {

using namespace tonare_package_test;

// Installs the built tree once per suite into a temporary prefix; every test reads from that one
// install.
class InstalledFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tmp_ = std::make_unique<QTemporaryDir>();
        const ToolRun install =
            RunTool(TONARE_CMAKE, {"--install", TONARE_BUILD_DIR, "--prefix", Prefix()}, PackagingEnvironment());
        // Prints the tool's output if the install fails.
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    }
    // Dropping the QTemporaryDir deletes the prefix and everything installed into it.
    static void TearDownTestSuite() { tmp_.reset(); }

    static QString Prefix() { return tmp_->filePath("usr"); }
    static QString Share(const QString& path) { return Prefix() + "/share/" + path; }
    // Size "48x48" with suffix ".png" gives share/icons/hicolor/48x48/apps/ followed by AppId and
    // ".png", under the prefix.
    static QString Icon(const QString& size, const QString& suffix) {
        return Share("icons/hicolor/" + size + "/apps/" + AppId + suffix);
    }

    static std::unique_ptr<QTemporaryDir> tmp_;
};
// Static storage for the directory the whole suite shares.
std::unique_ptr<QTemporaryDir> InstalledFiles::tmp_;

TEST_F(InstalledFiles, DesktopEntryPassesDesktopFileValidate) {
    const ToolRun check = RunTool("desktop-file-validate", {Share("applications/" + AppId + ".desktop")});
    EXPECT_EQ(check.exitCode, 0);
    // Empty combined output means no warnings either, not only a zero exit code.
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(InstalledFiles, MetainfoPassesAppstreamValidation) {
    QStringList options{"validate", "--no-net"};
    // AppStream 1.0 fails data without a home page, and TONARE has none yet: that one
    // warning becomes a note. AppStream 0.16 (Debian 12) neither asks nor knows the tag.
    const QRegularExpression before1("version: 0\\.");
    // Searches the version output for "version: 0.". Any other version, 1.0 for example, gets the
    // override.
    if (!RunTool("appstreamcli", {"--version"}).out.contains(before1)) options << "--override=url-homepage-missing=info";
    // The metainfo path is appended to the options, and the whole list is passed to appstreamcli.
    const ToolRun check = RunTool("appstreamcli", options << Share("metainfo/" + AppId + ".metainfo.xml"));
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST_F(InstalledFiles, EveryIconSizeExistsWithItsPixelSize) {
    QStringList expected{"scalable"};
    // Each size in IconSizes must be a readable square PNG of that side, with alpha.
    for (int size : IconSizes()) {
        const QString folder = QStringLiteral("%1x%1").arg(size);
        expected.append(folder);
        const QImage icon(Icon(folder, ".png"));
        ASSERT_FALSE(icon.isNull()) << folder.toStdString();
        EXPECT_EQ(icon.size(), QSize(size, size)) << folder.toStdString();
        EXPECT_TRUE(icon.hasAlphaChannel()) << folder.toStdString();
    }
    QStringList folders = QDir(Share("icons/hicolor")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    expected.sort();
    // Both lists are sorted before comparing. A leftover folder for a size outside IconSizes fails
    // just as a missing one does.
    EXPECT_EQ(folders, expected);
}

// Small icons are drawn on their own pixel grid: every pixel is either fully
// covered or fully transparent, none half-blended as a scaled-down picture's are.
TEST_F(InstalledFiles, SmallIconsHaveNoBlendedEdges) {
    for (int size : {16, 24}) {
        // Converted so that pixel() carries alpha whatever format the PNG was read in.
        const QImage icon = QImage(Icon(QStringLiteral("%1x%1").arg(size), ".png")).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.width(), size);
        QSet<QRgb> colours;
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int alpha = qAlpha(icon.pixel(x, y));
                EXPECT_TRUE(alpha == 0 || alpha == 255) << size << " px icon, pixel " << x << "," << y << " alpha " << alpha;
                colours.insert(icon.pixel(x, y));
                opaque += alpha == 255;
            }
        // For 16 pixels, more than 230 of the 256 pixels must be opaque.
        EXPECT_GT(opaque, size * size * 9 / 10) << "the tile fills the icon";
        // Counts distinct colours over all pixels, transparent ones included.
        EXPECT_GE(colours.size(), 6) << "a picture, not a fill";
    }
}

TEST_F(InstalledFiles, ScalableIconIsAnSvgDocument) {
    QFile file(Icon("scalable", ".svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QStringLiteral("svg"));
    EXPECT_EQ(svg.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    // viewBox is split on single spaces into min-x, min-y, width and height.
    const QStringList box = svg.attributes().value("viewBox").toString().split(' ');
    ASSERT_EQ(box.size(), 4);
    EXPECT_EQ(box[2], box[3]) << "square";
    int shapes = 0;
    while (!svg.atEnd())
        if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() != QStringLiteral("stop")) ++shapes;
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_GE(shapes, 8);
}
}  // namespace
