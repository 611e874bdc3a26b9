// Saving photos into albums under the pictures folder.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/device/gallery_saver.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class GalleryTest : public DeviceTest {
protected:
    // The bytes only begin like a PNG and are no decodable image. The saver has to store them
    // unchanged, which the test below confirms by reading the file back.
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 1, 2, 3};
};

TEST_F(GalleryTest, NumbersNeverOverwriteAnEarlierPhoto) {
    EXPECT_EQ(GallerySaver::PicturesFolder(), data.path() / "Pictures");
    // The album does not exist yet, so this call also has to create it. In an empty album {0}
    // becomes 1.
    auto first = GallerySaver::SaveImageToGallery(png, "My Album", "image {0}.png");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.path, data.path() / "Pictures/My Album/image 1.png");
    EXPECT_EQ(ReadFile(first.path), std::string(png.begin(), png.end()));
    EXPECT_EQ(GallerySaver::SaveImageToGallery(png, "My Album", "image {0}.png").path.filename(), "image 2.png");

    // After a gap (a photo deleted, another added by hand) the next is above the highest.
    std::filesystem::remove(data.path() / "Pictures/My Album/image 1.png");
    // The album now holds 2 and 7, so the next number is 7 + 1 = 8 and the free 1 is not reused.
    // "image 9.png.bak" does not fit the pattern because of its ending, so its 9 does not count.
    WriteFile(data.path() / "Pictures/My Album/image 7.png", "keep");
    WriteFile(data.path() / "Pictures/My Album/image 9.png.bak", "other");
    EXPECT_EQ(GallerySaver::SaveImageToGallery(png, "My Album", "image {0}.png").path.filename(), "image 8.png");
    EXPECT_EQ(ReadFile(data.path() / "Pictures/My Album/image 7.png"), "keep");

    // A plain name that is taken gets a number instead of replacing the photo.
    EXPECT_EQ(GallerySaver::SaveImageToGallery(png, "Plain", "photo.png").path.filename(), "photo.png");
    // The unnumbered file counts as the first, so the first number added is 2, placed before the
    // extension.
    EXPECT_EQ(GallerySaver::SaveImageToGallery(png, "Plain", "photo.png").path.filename(), "photo 2.png");
    EXPECT_EQ(GallerySaver::SaveImageToGallery(png, "Plain", "photo.png").path.filename(), "photo 3.png");
}

TEST_F(GalleryTest, NamesCannotLeaveThePicturesFolder) {
    TempDir outside;
    std::filesystem::create_directories(data.path() / "Pictures");
    // "Linked" looks like an ordinary album name. Only following the link shows that a photo saved
    // there would land outside the pictures folder.
    std::filesystem::create_symlink(outside.path(), data.path() / "Pictures/Linked");
    struct Case {
        const char* album;
        const char* file;
    };
    const Case cases[] = {{"../Escape", "image {0}.png"}, {"My Album", "../image {0}.png"}, {"..", "x.png"},
                          {"a/b", "x.png"},               {"/tmp", "x.png"},               {"My Album", ""},
                          {"", "x.png"},                  {"Linked", "x.png"},             {"My Album", "a\nb.png"}};
    for (const auto& c : cases) {
        // A value no error would have shows that the callback really ran. A refusal must give it
        // the same non-empty text as the result carries.
        std::string told = "unset";
        auto r = GallerySaver::SaveImageToGallery(png, c.album, c.file, [&](const std::string& e) { told = e; });
        EXPECT_FALSE(r.ok) << c.album << " / " << c.file;
        EXPECT_EQ(told, r.error);
        EXPECT_FALSE(told.empty());
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Escape"));
    // One logged error for each of the nine cases above, so a new case changes this number too.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cannot save the photo", true), 9);
}

TEST_F(GalleryTest, ThePicturesFolderCanBeSet) {
    TempDir pictures;
    GallerySaver::SetPicturesFolder(pictures.path());
    std::string told = "unset";
    auto r = GallerySaver::SaveImageToGallery(png, "My Album", "image {0}.png", [&](const std::string& e) { told = e; });
    EXPECT_EQ(r.path, pictures.path() / "My Album/image 1.png");
    // On success the callback runs as well, with an empty string, which is why "unset" is gone.
    EXPECT_EQ(told, "");
    // An image without bytes is refused even though the names are good.
    EXPECT_FALSE(GallerySaver::SaveImageToGallery({}, "My Album", "image {0}.png").ok);
    // The folder is static state that outlives this test, so the reset has to bring back the
    // default under the data folder.
    ResetDeviceStatics();
    EXPECT_EQ(GallerySaver::PicturesFolder(), data.path() / "Pictures");
}

}  // namespace
