/*
 * Checks which frames Image_YUV420P counts as valid and what copying, moving and clearing do to
 * its size and three planes. Small frames go through the operation under test; expectContents()
 * then compares bytes while PlaneBuffers compares addresses, so a test can tell a shared buffer
 * from an equal copy. Validity and copying are parameterised, which holds both ways of copying to
 * one set of expectations. The sharing rests on QByteArray, which is reference counted and
 * detaches on a write.
 */
#include <OpenGLWidget/Image_YUV420P.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Stores what it is given without checking plane lengths against the size, so the validity cases
// can build malformed frames. The planes share the caller's buffers until one side writes.
Image_YUV420P makeFrame(int width, int height, const QByteArray& y, const QByteArray& u, const QByteArray& v)
{
    Image_YUV420P frame;
    frame.width = width;
    frame.height = height;
    frame.yData = y;
    frame.uData = u;
    frame.vData = v;
    return frame;
}

// A 4 x 2 frame whose planes are distinct buffers with distinct contents.
Image_YUV420P sampleFrame()
{
    // Luma takes 4 x 2 = 8 bytes, each chroma plane 2 x 1 = 2. Every call builds fresh buffers, so
    // a new sampleFrame() serves to compare contents, not addresses.
    return makeFrame(4, 2, QByteArray("yyyyyyyy"), QByteArray("uu"), QByteArray("vv"));
}

Image_YUV420P otherFrame()
{
    return makeFrame(2, 2, QByteArray("YYYY"), QByteArray("U"), QByteArray("V"));
}

// Which buffers a frame's planes point at, to tell sharing from copying.
struct PlaneBuffers
{
    // constData() does not detach. The non-const data() would copy a shared plane first and so
    // destroy the sharing being measured.
    explicit PlaneBuffers(const Image_YUV420P& frame)
        : y(frame.yData.constData()), u(frame.uData.constData()), v(frame.vData.constData())
    {
    }
    bool operator==(const PlaneBuffers& other) const { return y == other.y && u == other.u && v == other.v; }

    // Bare addresses that keep no buffer alive: compare them only while a frame still holds the
    // planes.
    const char* y;
    const char* u;
    const char* v;
};

void expectContents(const Image_YUV420P& frame, const Image_YUV420P& expected)
{
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
    EXPECT_EQ(frame.yData, expected.yData);
    EXPECT_EQ(frame.uData, expected.uData);
    EXPECT_EQ(frame.vData, expected.vData);
}

void expectEmpty(const Image_YUV420P& frame)
{
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.height, 0);
    // isNull() is stricter than isEmpty(): clear() has to bring back null planes, not merely
    // planes of length zero.
    EXPECT_TRUE(frame.yData.isNull());
    EXPECT_TRUE(frame.uData.isNull());
    EXPECT_TRUE(frame.vData.isNull());
    EXPECT_FALSE(frame.isValid());
}

// Cases print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& testCase) -> decltype(testCase.name, os)
{
    // The decltype in the return type limits this template to types with a name member; its comma
    // expression still yields std::ostream&.
    return os << testCase.name;
}

struct ValidityCase
{
    std::string name;
    Image_YUV420P frame;
    bool valid;
};

class ImageYuv420pValidity : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(ImageYuv420pValidity, MatchesSizeAndPlaneRules)
{
    EXPECT_EQ(GetParam().frame.isValid(), GetParam().valid);
}

const QByteArray oneByte("x");
const QByteArray emptyNotNull("");

// Apart from the default frame, each invalid case breaks one condition and keeps the others, so a
// failure points at the rule concerned.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageYuv420pValidity,
    ::testing::Values(
        ValidityCase{"DefaultConstructed", Image_YUV420P(), false},
        ValidityCase{"FullLayout4x2", sampleFrame(), true},
        // Plane lengths are not compared with the size.
        ValidityCase{"OneBytePlanes4x4", makeFrame(4, 4, oneByte, oneByte, oneByte), true},
        ValidityCase{"OneByOne", makeFrame(1, 1, oneByte, oneByte, oneByte), true},
        ValidityCase{"OddSize", makeFrame(3, 5, oneByte, oneByte, oneByte), true},
        ValidityCase{"ZeroWidth", makeFrame(0, 4, oneByte, oneByte, oneByte), false},
        ValidityCase{"NegativeWidth", makeFrame(-4, 4, oneByte, oneByte, oneByte), false},
        ValidityCase{"ZeroHeight", makeFrame(4, 0, oneByte, oneByte, oneByte), false},
        ValidityCase{"NegativeHeight", makeFrame(4, -1, oneByte, oneByte, oneByte), false},
        ValidityCase{"NullY", makeFrame(4, 4, QByteArray(), oneByte, oneByte), false},
        ValidityCase{"NullU", makeFrame(4, 4, oneByte, QByteArray(), oneByte), false},
        ValidityCase{"NullV", makeFrame(4, 4, oneByte, oneByte, QByteArray()), false},
        ValidityCase{"EmptyNotNullY", makeFrame(4, 4, emptyNotNull, oneByte, oneByte), false},
        ValidityCase{"EmptyNotNullV", makeFrame(4, 4, oneByte, oneByte, emptyNotNull), false}),
    [](const ::testing::TestParamInfo<ValidityCase>& info) { return info.param.name; });

TEST(ImageYuv420p, DefaultConstructedIsEmpty)
{
    expectEmpty(Image_YUV420P());
}

TEST(ImageYuv420p, ClearReturnsToTheDefaultState)
{
    Image_YUV420P frame = sampleFrame();
    frame.clear();
    expectEmpty(frame);
}

// Copy construction and copy assignment must behave alike: shared buffers,
// independent records.
struct CopyCase
{
    std::string name;
    // Returns by value: elision or a move hands the planes on with their buffers unchanged, so an
    // address comparison still reflects the copy itself.
    std::function<Image_YUV420P(const Image_YUV420P&)> copy;
};

class ImageYuv420pCopy : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(ImageYuv420pCopy, SharesPlanesWithoutCopyingBytes)
{
    const Image_YUV420P source = sampleFrame();
    const Image_YUV420P copy = GetParam().copy(source);
    expectContents(copy, source);
    EXPECT_TRUE(PlaneBuffers(copy) == PlaneBuffers(source));
}

TEST_P(ImageYuv420pCopy, WritingIntoOneCopyLeavesTheOtherAlone)
{
    Image_YUV420P source = sampleFrame();
    Image_YUV420P copy = GetParam().copy(source);
    // Writing through the non-const operator[] detaches that plane alone, so each of the three
    // needs a write of its own to be covered.
    copy.yData[0] = 'a';
    copy.uData[1] = 'b';
    copy.vData[0] = 'c';
    expectContents(source, sampleFrame());
    EXPECT_EQ(copy.yData, QByteArray("ayyyyyyy"));
    EXPECT_EQ(copy.uData, QByteArray("ub"));
    EXPECT_EQ(copy.vData, QByteArray("cv"));

    // The other direction: a write to the source must not reach the copy either.
    source.yData[7] = 'z';
    EXPECT_EQ(copy.yData, QByteArray("ayyyyyyy"));
}

TEST_P(ImageYuv420pCopy, ClearingOrDestroyingTheSourceKeepsTheCopy)
{
    // Declared outside the block so that it outlives the source; the last check runs when the copy
    // is the only holder left.
    Image_YUV420P copy;
    {
        Image_YUV420P source = sampleFrame();
        copy = GetParam().copy(source);
        source.clear();
        expectEmpty(source);
        expectContents(copy, sampleFrame());
    }
    expectContents(copy, sampleFrame());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ImageYuv420pCopy,
    ::testing::Values(CopyCase{"CopyConstruction", [](const Image_YUV420P& source) { return Image_YUV420P(source); }},
                      CopyCase{"CopyAssignment",
                               [](const Image_YUV420P& source) {
                                   // Starts with planes of its own, so the assignment has to
                                   // replace contents rather than fill an empty frame.
                                   Image_YUV420P target = otherFrame();
                                   target = source;
                                   return target;
                               }}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST(ImageYuv420p, CopyAssignmentReleasesTheFormerPlanes)
{
    // Holds a second reference to the planes that target gives up, so it shows whether replacing
    // them damages a buffer still in use.
    const Image_YUV420P keeper = otherFrame();
    Image_YUV420P target = keeper;
    target = sampleFrame();
    expectContents(target, sampleFrame());
    expectContents(keeper, otherFrame());
    EXPECT_FALSE(target.yData.isSharedWith(keeper.yData));
}

TEST(ImageYuv420p, MoveConstructionTakesThePlanesAndLeavesTheSourceSize)
{
    Image_YUV420P source = sampleFrame();
    // Recorded before the move, since the source no longer holds these buffers afterwards.
    const PlaneBuffers buffers(source);

    const Image_YUV420P moved(std::move(source));

    expectContents(moved, sampleFrame());
    EXPECT_TRUE(PlaneBuffers(moved) == buffers);
    // The move leaves the size as it was, so the source still says 4 x 2 and is invalid only
    // because its planes are empty.
    EXPECT_EQ(source.width, 4);
    EXPECT_EQ(source.height, 2);
    EXPECT_TRUE(source.yData.isEmpty());
    EXPECT_TRUE(source.uData.isEmpty());
    EXPECT_TRUE(source.vData.isEmpty());
    EXPECT_FALSE(source.isValid());
}

TEST(ImageYuv420p, MoveAssignmentExchangesThePlanes)
{
    Image_YUV420P a = otherFrame();
    Image_YUV420P b = sampleFrame();
    const PlaneBuffers aBuffers(a);
    const PlaneBuffers bBuffers(b);

    a = std::move(b);

    expectContents(a, sampleFrame());
    EXPECT_TRUE(PlaneBuffers(a) == bBuffers);
    // b keeps its own size but now holds a's former planes.
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 2);
    // Size and planes of b no longer match: 4 x 2 takes 8 luma bytes, and b holds the 4 of a 2 x 2
    // frame. isValid() does not compare lengths, so it cannot reveal this.
    EXPECT_EQ(b.yData, otherFrame().yData);
    EXPECT_EQ(b.uData, otherFrame().uData);
    EXPECT_EQ(b.vData, otherFrame().vData);
    EXPECT_TRUE(PlaneBuffers(b) == aBuffers);
}

TEST(ImageYuv420p, SelfAssignmentChangesNothing)
{
    Image_YUV420P frame = sampleFrame();
    const PlaneBuffers buffers(frame);
    // Through a reference, as self-assignment happens in real code.
    Image_YUV420P& self = frame;

    frame = self;
    expectContents(frame, sampleFrame());
    EXPECT_TRUE(PlaneBuffers(frame) == buffers);

    // Exchanging planes with itself changes nothing, whereas a move that emptied its source
    // afterwards would lose the picture here.
    frame = std::move(self);
    expectContents(frame, sampleFrame());
    EXPECT_TRUE(PlaneBuffers(frame) == buffers);
}

TEST(ImageYuv420p, ClearOnSharedPlanesFreesNothingTheOtherHolds)
{
    Image_YUV420P frame = sampleFrame();
    const Image_YUV420P other = frame;
    const PlaneBuffers buffers(other);

    // Gives up this frame's references only; other becomes the sole holder and must keep the same
    // bytes at the same addresses.
    frame.clear();

    expectEmpty(frame);
    expectContents(other, sampleFrame());
    EXPECT_TRUE(PlaneBuffers(other) == buffers);
}

} // namespace
