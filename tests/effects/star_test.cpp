// The procedural star: corona, jets, particle corona, accretion disk and prominences.
#include <gtest/gtest.h>

#include "effects/accretion_disk.h"
#include "effects/hu_star.h"
#include "effects/star_parts.h"
#include "platform/core/asset.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "platform/particles/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "support/app_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Tests change a star through its underscore methods and then inspect the child objects and
// materials. Many checks need no frame in between, because the parts are rebuilt within the call.
class Star : public AppTest {
protected:
    // A star sphere with its materials and templates from the content; `setup` runs before it is enabled.
    template <class F>
    Ref<HU_Star> MakeStar(F&& setup) {
        auto go = CreatePrimitive(PrimitiveType::Sphere, "Sun");
        // Enabling the star builds its parts, so the object stays inactive until the materials,
        // shaders and prefabs are set. Without this the parts would be built from empty fields.
        go->SetActive(false);
        auto s = go->AddComponent<HU_Star>();
        // Each star gets its own copies, because it writes colours into them; the loaded assets,
        // shared between tests, keep their values.
        s->starMaterial = Material::New(*AssetDatabase::Load<Material>("materials/StarSurface"));
        s->coronaMateral = Material::New(*AssetDatabase::Load<Material>("materials/StarCorona"));
        s->coronaShader = Shader::Find("Star/Corona");
        s->simpleCoronaShader = Shader::Find("Star/Simple Corona");
        s->flareShader = Shader::Find("Star/Flare");
        s->coronaParticlesPrefab = AssetDatabase::Load<Prefab>("prefabs/StarParticleCorona");
        s->prominence = AssetDatabase::Load<Prefab>("prefabs/StarProminence");
        // Streams are off by default so that random ones do not disturb the child counts. The
        // setup runs after this line and can override any of these fields.
        s->prominenceAmount = 0;
        setup(*s);
        go->SetActive(true);
        return s;
    }
    Ref<HU_Star> MakeStar() {
        return MakeStar([](HU_Star&) {});
    }
    // A destroyed child may still be listed under its parent, so only live ones count and the
    // number is right straight after a rebuild. A null parent counts as 0.
    static int LiveChildren(const Transform* t) {
        int n = 0;
        if (t)
            for (Transform* c : t->children()) n += c->gameObject()->IsAlive() ? 1 : 0;
        return n;
    }
    // Gives 0 also when the star has no Prominence child, since the null passes through to
    // LiveChildren.
    static int StreamCount(HU_Star& s) { return LiveChildren(star_parts::Child(*s.transform(), "Prominence")); }
};

TEST_F(Star, EnablingBuildsTheMissingPartsAndKeepsTheCoronaQuadsApart) {
    auto s = MakeStar();
    for (const char* part : {"Corona", "Prominence", "ParticleCorona"})
        EXPECT_NE(star_parts::Child(*s->transform(), part), nullptr) << part;
    EXPECT_EQ(star_parts::Child(*s->transform(), "Jets"), nullptr);
    ASSERT_EQ(s->coronaSegments.size(), 25u);
    EXPECT_EQ(LiveChildren(s->coronaParent.get()), 25);
    for (std::size_t i = 0; i < s->coronaSegments.size(); ++i) {
        const auto& seg = s->coronaSegments[i];
        EXPECT_NEAR(seg.coronaObj->transform()->localScale().x, HU_Star::kCoronaQuadScale, 1e-5f);
        EXPECT_EQ(seg.rend->sharedMaterial().get(), s->coronaMateral.get()) << "one shared material";
        EXPECT_EQ(seg.rend->shadowCastingMode, ShadowCastingMode::Off);
        // Compares each pair of directions once. A point nearly opposite another is refused like
        // one too close: both 10 and 170 degrees would fail.
        for (std::size_t j = 0; j < i; ++j) {
            const float a = math::Angle(seg.point, s->coronaSegments[j].point);
            EXPECT_TRUE(a >= 15 && a <= 165) << a;
        }
    }
    EXPECT_TRUE(s->coronaParticlesComp);
    EXPECT_EQ(s->starMaterial->GetColor("_Color"), s->color);
}

TEST_F(Star, SimpleSpritesUseATenthOfTheQuadsAndAnUnchangedValueDoesNothing) {
    auto s = MakeStar();
    // The reference turns false once its object is destroyed, which tells a regenerated corona
    // from one left alone.
    Ref<GameObject> first = s->coronaSegments[0].coronaObj;
    s->_coronaDensity(25);
    EXPECT_TRUE(first) << "same value: the corona is not regenerated";
    s->ForceUpdate();
    s->_coronaDensity(25);
    EXPECT_FALSE(first) << "forceUpdate re-applies the value";
    Frames(2);
    EXPECT_FALSE(s->forceUpdate) << "forceUpdate lasts one frame";

    // A tenth of 25 is 2.5, cut down to 2 quads. The corona material also changes to the simple
    // shader.
    s->_simpleCoronaSprites(true);
    EXPECT_EQ(s->coronaSegments.size(), 2u);
    EXPECT_EQ(s->coronaMateral->shader.get(), s->simpleCoronaShader.get());

    // The alpha of 0.3 is dropped: the star keeps its colour opaque both in its field and in the
    // material.
    s->_color(Color{0.5f, 0.2f, 0.1f, 0.3f});
    EXPECT_EQ(s->color.a, 1);
    EXPECT_EQ(s->starMaterial->GetColor("_Color").a, 1);
}

TEST_F(Star, ACoronaDenserThanFitsStopsGrowingWithOneWarning) {
    // With the quads kept apart by a minimum angle, 400 directions do not fit round the star. The
    // placing has to give up at some point instead of searching on, and the segment list must
    // match the quads really made.
    auto s = MakeStar([](HU_Star& st) { st.coronaDensity = 400; });
    const auto fitted = s->coronaSegments.size();
    EXPECT_GT(fitted, 20u);
    EXPECT_LT(fitted, 400u);
    EXPECT_EQ(LiveChildren(s->coronaParent.get()), static_cast<int>(fitted));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Star \"Sun\": only ", true), 1);
    // Forcing the same density regenerates the corona and meets the same limit again, yet the
    // warning count stays at 1.
    s->ForceUpdate();
    s->_coronaDensity(400);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Star \"Sun\": only ", true), 1) << "warned once";
}

TEST_F(Star, JetQuadsTurnByTruncatedEvenSteps) {
    struct Case {
        int density;
        std::vector<float> angles;
    };
    // The product is truncated, not the step: 360 / 7 is 51.43, so the third multiple is 154.29
    // and gives 154, where a step cut to 51 would give 153.
    for (const Case& c : {Case{3, {0, 120, 240}}, Case{7, {0, 51, 102, 154, 205, 257, 308}}}) {
        auto s = MakeStar([&](HU_Star& st) {
            // Without spread the quads stand at their exact even angles, so they can be compared
            // with the table.
            st.jetSpread = 0;
            st.jetDensity = c.density;
            st.jets = true;
        });
        Transform* jets = star_parts::Child(*s->transform(), "Jets");
        ASSERT_NE(jets, nullptr);
        ASSERT_EQ(jets->childCount(), c.density);
        for (int i = 0; i < c.density; ++i) {
            EXPECT_NEAR(jets->GetChild(i)->localEulerAngles().y, c.angles[i], 0.01f) << c.density << " / " << i;
            EXPECT_EQ(jets->GetChild(i)->localScale(), Vec3(s->jetWidth, s->jetHeight, 1));
        }
        // The star's colour is shared out over the jet quads: with a density of 3 each carries a
        // third of the red.
        const Color jetColor = s->_jetMaterial->GetColor("_Color");
        EXPECT_NEAR(jetColor.r, s->color.r / c.density, 1e-5f);
        // Jet texture scale: (1, height / ((2 smear + 1) 2)) = 10 / 6 with the defaults.
        EXPECT_NEAR(s->_jetMaterial->GetTextureScale("_Main").y, 10.0f / 6, 1e-5f);
        // The star is removed and a frame run before the next case builds its own.
        Destroy(s->gameObject());
        Frames(1);
    }
}

TEST_F(Star, TrailsResolutionSetsTheMinimumVertexDistance) {
    auto s = MakeStar();
    // A higher resolution gives a shorter distance between trail points. The ends of the range
    // stay finite and above zero: 50 at resolution 0, and 0.01 at 0.995.
    for (auto [value, distance] : {std::pair{0.0f, 50.0f}, {0.995f, 0.01f}, {0.5f, 0.5f}}) {
        s->_trailsResolution(value);
        EXPECT_NEAR(s->coronaParticlesComp->trails.minVertexDistance, distance, 1e-5f) << value;
    }
    // With trails on, the particles start at size 0, so the trails are what is seen. A wave
    // amplitude of 0 switches the noise module off altogether.
    s->_coronaTrails(true);
    EXPECT_TRUE(s->coronaParticlesComp->trails.enabled);
    EXPECT_EQ(s->coronaParticlesComp->main.startSizeMultiplier, 0);
    EXPECT_EQ(s->coronaParticlesComp->shape.radius, 0.4f);
    s->_particleWavesAmplitude(0);
    EXPECT_FALSE(s->coronaParticlesComp->noise.enabled);
}

TEST_F(Star, DiskAlphaFollowsItsSegmentCountAndASecondDiskReplacesTheFirst) {
    auto s = MakeStar([](HU_Star& st) { st.accretionDisk = true; });
    ASSERT_TRUE(s->accretionComp);
    // The expected alphas fit 15 divided by the segment count: 15 / 30 = 0.5 and 15 / 15 = 1.
    // Fewer segments are thus each more opaque.
    EXPECT_NEAR(s->accretionComp->color().a, 0.5f, 1e-6f);  // 30 segments
    EXPECT_NEAR(s->accretionMaterial->GetColor("_Color").a, 0.5f, 1e-6f);
    EXPECT_EQ(LiveChildren(s->accretionComp->transform()), 30);
    s->_accretionSegments(15);
    EXPECT_NEAR(s->accretionComp->color().a, 1.0f, 1e-6f);
    EXPECT_EQ(LiveChildren(s->accretionComp->transform()), 15);
    // The given alpha of 0.9 is ignored: the disk keeps the 1.0 that follows from its 15 segments.
    s->_accretionColor1(Color{0.2f, 0.4f, 0.6f, 0.9f});
    EXPECT_EQ(s->accretionComp->color(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));

    Ref<AccretionDisk> first = s->accretionComp;
    Ref<Material> firstMaterial = s->accretionMaterial;
    // The disk is already on, so without the forced update setting it to true again would count as
    // unchanged and keep the first disk.
    s->ForceUpdate();
    s->_accretionDisk(true);
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstMaterial);
    // Counts live children by name, since looking up a single child would not reveal a second disk
    // beside the first.
    int disks = 0;
    for (Transform* c : s->transform()->children()) disks += c->gameObject()->IsAlive() && c->gameObject()->name == "Accretion Disk";
    EXPECT_EQ(disks, 1);
    s->_accretionDisk(false);
    EXPECT_EQ(star_parts::Child(*s->transform(), "Accretion Disk"), nullptr);
}

TEST_F(Star, ProminencesNeverAtZeroAndEveryPhysicsStepAboveTen) {
    auto s = MakeStar();
    Seconds(1);
    EXPECT_EQ(StreamCount(*s), 0);

    s->prominenceAmount = 11;  // 11 x speed 1 > 10: a burst of 1 to 175 streams every physics step
    s->coronaSpeed = 1;
    Frames(1);  // one physics step
    const int afterOne = StreamCount(*s);
    EXPECT_GE(afterOne, 1);
    // The strict comparison needs the first burst to outlive one step, and the second step to add
    // at least one stream.
    Frames(1);
    EXPECT_GT(StreamCount(*s), afterOne);
    for (Transform* c : star_parts::Child(*s->transform(), "Prominence")->children()) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // name's prefix.
        EXPECT_EQ(c->gameObject()->name.rfind("Prominence stream ", 0), 0u);
        EXPECT_FLOAT_EQ(c->localScale().y, 0.0001f);
    }

    s->gameObject()->SetActive(false);  // disabling removes every live stream
    Frames(1);
    // Not just the streams but their parent object is gone after disabling.
    EXPECT_EQ(star_parts::Child(*s->transform(), "Prominence"), nullptr);
}

TEST_F(Star, AStreamAnimatesItsOwnMaterialAndEnds) {
    auto s = MakeStar([](HU_Star& st) { st.coronaSpeed = 4; });
    // The burst is called directly because the fixture leaves the prominence amount at 0, so no
    // streams appear by themselves.
    s->ProminenceBurst();
    Transform* prom = star_parts::Child(*s->transform(), "Prominence");
    ASSERT_GE(LiveChildren(prom), 1);
    Ref<GameObject> stream(prom->GetChild(0)->gameObject());
    auto rend = stream->GetComponentInChildren<Renderer>();
    Frames(3);
    EXPECT_GT(rend->sharedMaterial()->GetFloat("_T"), 0);
    EXPECT_EQ(rend->sharedMaterial()->GetFloat("_Speed"), 4);
    // Life is 10 x the scale's length (at most about 10 x 1.5); t grows by 2 a second here.
    Seconds(10);
    // The longest life of about 15 at 2 a second is used up in 7.5 seconds, so 10 seconds are
    // enough whatever scale was drawn.
    EXPECT_FALSE(stream);
}

}  // namespace
