/*
 * Drives a star's look from stored settings. Most setters go through Store and, when the value
 * changed or forceUpdate is on, pass it to a material, the particle corona or the accretion disk,
 * or rebuild a generated part. Those parts are child objects found by name, so OnEnable can adopt
 * the ones already present, build missing ones and then replay stored values through the setters.
 * Colour and brightness meet in BrightnessColor, which corona, particles, flare, jets and
 * prominences share. FixedUpdate starts prominence bursts at random, and each stream then runs its
 * own routine until it is destroyed.
 */
#include "effects/hu_star.h"

#include <algorithm>
#include <cmath>

#include "effects/accretion_disk.h"
#include "effects/effects_random.h"
#include "effects/star_parts.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "platform/core/time.h"
#include "platform/particles/particle_system.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"

namespace arbook {

using star_parts::Scaled;

namespace {

// A divisor: unit directions divided by it lie about 0.493 from the centre, just inside a radius
// of 0.5.
constexpr float kProminenceRadius = 2.03f;

// `from` turned towards `to` by at most `radians`, its length kept.
Vec3 RotateTowards(const Vec3& from, const Vec3& to, float radians) {
    const float len = glm::length(from);
    const Vec3 a = glm::normalize(from), b = glm::normalize(to);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN.
    const float between = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // For nearly equal directions the sine below would be close to zero and the division by it
    // useless.
    if (between < 1e-6f) return from;
    // With 90 degrees between the vectors and 45 allowed, t is 0.5; an allowance past the whole
    // angle stops at `to`.
    const float t = std::min(1.0f, radians / between);
    const float s = std::sin(between);
    const Vec3 dir = (std::sin((1 - t) * between) / s) * a + (std::sin(t * between) / s) * b;
    return glm::normalize(dir) * len;
}

}  // namespace

template <class T>
bool HU_Star::Store(T& field, const T& value) {
    // A true result tells the setter to pass the value on. Under forceUpdate even an unchanged
    // value goes through, which is how stored values are replayed.
    if (field == value && !forceUpdate) return false;
    field = value;
    return true;
}

Color HU_Star::BrightnessColor() const { return Scaled(color, coronaBrightness); }

// A jetHeight of 6 with jetSmear 1 gives 6 / 6 = 1 along the jet; raising jetSmear to 2.5 gives 6
// / 12 = 0.5.
Vec2 HU_Star::jetMatScale() const { return {1, jetHeight / ((2 * jetSmear + 1) * 2)}; }

void HU_Star::SetStar(const char* property, float value) {
    // Without a material the value is still stored by the setter, and ApplyStoredValues can send
    // it later.
    if (starMaterial) starMaterial->SetFloat(property, value);
}

void HU_Star::SetStarColor(const char* property, const Color& value) {
    if (starMaterial) starMaterial->SetColor(property, value);
}

void HU_Star::SetCorona(const char* property, float value) {
    if (coronaMateral) coronaMateral->SetFloat(property, value);
}

// ---- surface ----

void HU_Star::_size(float v) {
    if (Store(size, v)) SetStar("_Size", v);
}
void HU_Star::_rim(float v) {
    if (Store(rim, v)) SetStar("_Rim", v);
}
void HU_Star::_flowSpeed(float v) {
    if (Store(flowSpeed, v)) SetStar("_FlowSpeed", v);
}
void HU_Star::_spots(float v) {
    if (Store(spots, v)) SetStar("_Spots", v);
}
void HU_Star::_color2(Color v) {
    if (Store(color2, v)) SetStarColor("_Color2", v);
}
void HU_Star::_singleColor(bool v) {
    if (Store(singleColor, v) && starMaterial) starMaterial->SetInt("_SingleColor", v ? 1 : 0);
}

void HU_Star::_color(Color v) {
    // Alpha is fixed before the comparison, so a colour that differs only in alpha counts as
    // unchanged.
    v.a = 1;
    if (!Store(color, v)) return;
    SetStarColor("_Color", v);
    // The flare may be on before its material exists; it is made here so that the flare shows the
    // new colour.
    if (flare && !flareMaterial) CreateFlare();
    ApplyBrightness();
}

void HU_Star::_starMaterial(Ref<Material> v) {
    // Materials are compared by identity: another material with equal values still replaces this
    // one.
    if (starMaterial.get() == v.get() && !forceUpdate) return;
    starMaterial = v;
    if (auto rend = GetComponent<Renderer>()) rend->SetSharedMaterial(v);
}

// ---- sprite corona ----

void HU_Star::_coronaMateral(Ref<Material> v) {
    if (coronaMateral.get() == v.get() && !forceUpdate) return;
    coronaMateral = v;
    // The quads hold the material they were built with, so a new one needs new quads.
    GenerateCorona();
}
void HU_Star::_coronaSprites(bool v) {
    // Switching sprites off also goes through the rebuild, which removes the quads and leaves an
    // empty "Corona" parent.
    if (Store(coronaSprites, v)) GenerateCorona();
}
void HU_Star::_coronaDensity(int v) {
    if (Store(coronaDensity, v)) GenerateCorona();
}
void HU_Star::_simpleCoronaSprites(bool v) {
    if (!Store(simpleCoronaSprites, v)) return;
    // The shader is changed on the shared material itself, so existing quads follow; the rebuild
    // below is for the quad count, which differs between the two modes.
    if (coronaMateral) coronaMateral->shader = v ? simpleCoronaShader : coronaShader;
    if (coronaSprites) GenerateCorona();
}
void HU_Star::_coronaSize(float v) {
    if (Store(coronaSize, v) && coronaParent) coronaParent->SetLocalScale(Vec3(v));
}
void HU_Star::_coronaBrightness(float v) {
    if (Store(coronaBrightness, v)) ApplyBrightness();
}
void HU_Star::_coronaWaves(float v) {
    if (Store(coronaWaves, v)) SetCorona("_Waves", v);
}
void HU_Star::_coronaRipple(float v) {
    if (Store(coronaRipple, v)) SetCorona("_Ripple", v);
}
void HU_Star::_coronaSpeed(float v) {
    if (!Store(coronaSpeed, v)) return;
    SetCorona("_Speed", v);
    // The particles run at one and a half times the speed: 2 becomes 3. Prominences need no call
    // here, as they read coronaSpeed while they run.
    if (coronaParticlesComp) coronaParticlesComp->main.simulationSpeed = 1.5f * v;
}

// One place spreads a colour or brightness change to the parts that exist. Particles take a third
// of it, and the jets divide it among themselves: with jetDensity 4 each quad gets a quarter. The
// max keeps a density of 0 from dividing by zero.
void HU_Star::ApplyBrightness() {
    const Color bright = BrightnessColor();
    if (coronaMateral) coronaMateral->SetColor("_Color", bright);
    if (coronaParticlesComp) coronaParticlesComp->main.startColor = Scaled(bright, 1.0f / 3);
    if (flare && flareMaterial) flareMaterial->SetColor("_Color", bright);
    if (jets && _jetMaterial) _jetMaterial->SetColor("_Color", Scaled(bright, 1.0f / std::max(1, jetDensity)));
}

void HU_Star::GenerateCorona() {
    star_parts::DestroyChild(*transform(), "Corona");
    Transform* parent = star_parts::NewChild(*transform(), "Corona");
    coronaParent = Ref<Transform>(parent);
    coronaSegments.clear();
    if (coronaSprites) {
        // Simple sprites use a tenth of the density, rounded down: 95 gives 9 quads. A negative
        // density becomes 0, so reserve never sees a negative count.
        const int n = std::max(0, simpleCoronaSprites ? coronaDensity / 10 : coronaDensity);
        coronaSegments.reserve(n);
        for (int i = 0; i < n; ++i) {
            Vec3 d{0, 0, 1};
            bool placed = false;
            // Directions are drawn until one is far enough from those already placed. The limit on
            // draws ends the search when the sphere is too full for another.
            for (int draw = 0; draw < kCoronaDrawsPerQuad && !placed; ++draw) {
                d = effects_random::OnUnitSphere();
                placed = std::none_of(coronaSegments.begin(), coronaSegments.end(), [&](const CoronaSegment& s) {
                    const float a = math::Angle(d, s.point);
                    // Nearly opposite directions are refused too: quads facing 170 degrees apart
                    // lie in planes only 10 degrees apart and would almost coincide.
                    return a < 15 || a > 165;
                });
            }
            if (!placed) {
                if (!warnedCoronaFull_)
                    Log::Warning("Star \"" + gameObject()->name + "\": only " + std::to_string(i) + " of " +
                                 std::to_string(n) + " corona quads fit 15 degrees apart; the corona stops there");
                // The warning is given once per star, although each rebuild may stop early again.
                warnedCoronaFull_ = true;
                break;
            }
            auto quad = star_parts::NewQuad("Corona quad " + std::to_string(i));
            star_parts::ShareMaterial(*quad, coronaMateral, false);
            Transform* q = quad->transform();
            // The quad faces along d; the second random direction serves as the up hint and gives
            // it a random roll.
            q->SetRotation(math::LookRotation(d, effects_random::OnUnitSphere()));
            q->SetParent(parent, true);
            q->SetLocalScale(Vec3(kCoronaQuadScale));
            // Every quad is centred on the star, so only their directions tell them apart.
            q->SetLocalPosition(Vec3(0));
            coronaSegments.push_back({d, quad, quad->GetComponent<Renderer>()});
        }
    }
    // The size sits on the parent, which lets _coronaSize change it without rebuilding the quads.
    parent->SetLocalScale(Vec3(coronaSize));
}

// ---- particle corona ----

void HU_Star::_coronaParticles(bool v) {
    if (!Store(coronaParticles, v)) return;
    // The particle object is switched on or off, not destroyed, so its settings remain.
    if (Transform* pc = star_parts::Child(*transform(), "ParticleCorona")) pc->gameObject()->SetActive(v);
}
void HU_Star::_coronaTrails(bool v) {
    if (!Store(coronaTrails, v) || !coronaParticlesComp) return;
    coronaParticlesComp->trails.enabled = v;
    // With trails on, the particles themselves get size 0 and only their trails have width;
    // switching trails off brings the stored size back.
    coronaParticlesComp->main.startSizeMultiplier = v ? 0 : coronaParticlesSize;
    coronaParticlesComp->shape.radius = v ? 0.4f : 0.5f;
}
void HU_Star::ApplyTrailsResolution() {
    // Higher resolution means closer trail vertices: 0.3 gives a distance of 0.7, and 1 or more
    // stops at 0.01. Exactly 0 is a case of its own, with a distance of 50 that leaves trails very
    // coarse.
    if (!coronaParticlesComp) return;
    coronaParticlesComp->trails.minVertexDistance =
        trailsResolution == 0 ? 50.0f : std::max(1 - trailsResolution, 0.01f);
}
void HU_Star::_trailsResolution(float v) {
    if (Store(trailsResolution, v)) ApplyTrailsResolution();
}
void HU_Star::_particleDensity(float v) {
    if (Store(particlesDensity, v) && coronaParticlesComp) coronaParticlesComp->emission.rateOverTime = 100 * v;
}
void HU_Star::_particleSpread(float v) {
    if (Store(particleSpread, v) && coronaParticlesComp) coronaParticlesComp->main.startSpeed = 0.05f * v;
}
void HU_Star::_particleWavesAmplitude(float v) {
    if (!Store(particleWavesAmplitude, v) || !coronaParticlesComp) return;
    coronaParticlesComp->noise.strength = 0.15f * v;
    // A zero amplitude turns the noise off altogether, not just its strength down.
    coronaParticlesComp->noise.enabled = v != 0;
}
void HU_Star::_particleWavesFreq(float v) {
    if (Store(particleWavesFreq, v) && coronaParticlesComp) coronaParticlesComp->noise.frequency = 5 * v;
}
void HU_Star::_coronaParticlesSize(float v) {
    if (!Store(coronaParticlesSize, v) || !coronaParticlesComp) return;
    coronaParticlesComp->trails.widthOverTrailMultiplier = v;
    // With trails on, the particle size has to stay at the 0 that _coronaTrails gave it.
    if (!coronaTrails) coronaParticlesComp->main.startSizeMultiplier = v;
}

// ---- jets ----

void HU_Star::ApplyJetScales() {
    Transform* jetsObj = star_parts::Child(*transform(), "Jets");
    if (!jetsObj) return;
    for (Transform* q : jetsObj->children())
        if (q->gameObject()->IsAlive()) q->SetLocalScale({jetWidth, jetHeight, 1});
}

// Rebuilds the jets from nothing: the old group and its material go first, so repeated calls leave
// one set of quads with one material.
void HU_Star::CreateJets() {
    star_parts::DestroyChild(*transform(), "Jets");
    Transform* jetsObj = star_parts::NewChild(*transform(), "Jets");
    star_parts::DestroyMaterial(_jetMaterial);
    if (!jetShader) jetShader = Shader::Find("Star/Jet");
    _jetMaterial = Material::New(jetShader);
    _jetMaterial->SetFloat("_Speed", jetSpeed);
    _jetMaterial->SetColor("_Color", Scaled(BrightnessColor(), 1.0f / std::max(1, jetDensity)));
    _jetMaterial->SetTextureScale("_Main", jetMatScale());
    for (int i = 0; i < jetDensity; ++i) {
        auto quad = star_parts::NewQuad("Jet " + std::to_string(i));
        Transform* q = quad->transform();
        q->SetParent(jetsObj, false);
        q->SetLocalPosition(Vec3(0));
        star_parts::ShareMaterial(*quad, _jetMaterial, true);
        // The division is in whole numbers, so angles drop their fraction: 7 jets stand at 0, 51,
        // 102, 154, 205, 257 and 308 degrees.
        q->Rotate(math::Up(), static_cast<float>((360 * i) / jetDensity), Space::Self);
        // The tilt comes after the turn, so each jet leans in its own direction. A jetSpread of 2
        // leans it by 0 to 18 degrees.
        q->Rotate(math::Right(), effects_random::Value() * jetSpread * 9, Space::Self);
        q->SetLocalScale({jetWidth, jetHeight, 1});
    }
}

void HU_Star::_jets(bool v) {
    if (!Store(jets, v)) return;
    if (v) {
        CreateJets();
    } else {
        star_parts::RemovePart(*transform(), "Jets", _jetMaterial);
    }
}
void HU_Star::_jetHeight(float v) {
    if (!Store(jetHeight, v) || !star_parts::Child(*transform(), "Jets")) return;
    // The texture scale depends on the height, so it changes together with the size of the quads.
    if (_jetMaterial) _jetMaterial->SetTextureScale("_Main", jetMatScale());
    ApplyJetScales();
}
void HU_Star::_jetWidth(float v) {
    if (Store(jetWidth, v)) ApplyJetScales();
}
void HU_Star::_jetSmear(float v) {
    if (Store(jetSmear, v) && _jetMaterial) _jetMaterial->SetTextureScale("_Main", jetMatScale());
}
void HU_Star::_jetSpread(float v) {
    if (Store(jetSpread, v)) CreateJets();
}
void HU_Star::_jetSpeed(float v) {
    if (Store(jetSpeed, v) && _jetMaterial) _jetMaterial->SetFloat("_Speed", v);
}
void HU_Star::_jetDensity(int v) {
    if (!Store(jetDensity, v)) return;
    if (_jetMaterial) _jetMaterial->SetColor("_Color", Scaled(BrightnessColor(), 1.0f / std::max(1, v)));
    CreateJets();
}

// ---- flare ----

void HU_Star::CreateFlare() {
    // An existing "Flare" child is reused and the material is made only when missing, so calling
    // this again, as OnEnable does, adds no second flare.
    Transform* f = star_parts::Child(*transform(), "Flare");
    if (!f) {
        auto quad = star_parts::NewQuad("Flare");
        quad->transform()->SetParent(transform(), false);
        quad->transform()->SetLocalPosition(Vec3(0));
        f = quad->transform();
    }
    flareObj = Ref<GameObject>(f->gameObject());
    if (!flareMaterial) {
        flareMaterial = Material::New(flareShader);
        flareMaterial->SetColor("_Color", BrightnessColor());
        flareMaterial->SetFloat("_Contrast", flareContrast);
    }
    // A flareSize of 0 still leaves a quad of scale 1; a size of 2 gives 7.
    f->SetLocalScale(Vec3(3 * flareSize + 1));
    if (auto rend = flareObj->GetComponent<Renderer>()) rend->SetSharedMaterial(flareMaterial);
}

void HU_Star::_flare(bool v) {
    if (!Store(flare, v)) return;
    if (v) {
        CreateFlare();
    } else {
        star_parts::RemovePart(*transform(), "Flare", flareMaterial);
        flareObj = {};
    }
}
void HU_Star::_flareContrast(float v) {
    if (!Store(flareContrast, v) || !flare) return;
    // A set flare flag does not mean CreateFlare has run, and the next line needs the material.
    if (!flareMaterial) CreateFlare();
    flareMaterial->SetFloat("_Contrast", v);
}
void HU_Star::_flareSize(float v) {
    if (!Store(flareSize, v) || !flare) return;
    if (!flareMaterial) CreateFlare();
    if (flareObj) flareObj->transform()->SetLocalScale(Vec3(3 * v + 1));
}

// ---- accretion disk ----

void HU_Star::CreateAccretionDisk() {
    // A disk made while one exists (forceUpdate) replaces it, so there is never a second disk or material.
    if (star_parts::Child(*transform(), "Accretion Disk") || accretionComp) {
        star_parts::DestroyChild(*transform(), "Accretion Disk");
        Log::Info("Star \"" + gameObject()->name + "\": the accretion disk is replaced");
    }
    star_parts::DestroyMaterial(accretionMaterial);
    if (!accretionShader) accretionShader = Shader::Find("Star/Accresion Disk");
    accretionMaterial = Material::New(accretionShader);
    Transform* diskObj = star_parts::NewChild(*transform(), "Accretion Disk");
    accretionComp = diskObj->gameObject()->AddComponent<AccretionDisk>();
    // The material comes before the setters, which would otherwise only store their values, and
    // before the quads, which are given this material when they are built.
    accretionComp->material = accretionMaterial;
    accretionComp->speed(accretionSpeed);
    accretionComp->size(accretionSize);
    accretionComp->color(accretionColor1);
    accretionComp->color2(accretionColor2);
    accretionComp->twist(accretionTwist);
    // The segment count goes last: it sets the alpha of the colour given above and builds the
    // quads.
    accretionComp->segments(accretionSegments);
}

void HU_Star::_accretionDisk(bool v) {
    if (!Store(accretionDisk, v)) return;
    if (v) {
        CreateAccretionDisk();
    } else {
        star_parts::DestroyChild(*transform(), "Accretion Disk");
        // The disk's material is not freed here; CreateAccretionDisk or OnDestroy does that.
        accretionComp = {};
    }
}
void HU_Star::_accretionSegments(int v) {
    if (Store(accretionSegments, v) && accretionComp) accretionComp->segments(v);
}
void HU_Star::_accretionColor1(Color v) {
    if (!Store(accretionColor1, v) || !accretionComp) return;
    Color c = v;
    c.a = accretionComp->color().a;
    accretionComp->color(c);
}
void HU_Star::_accretionColor2(Color v) {
    if (Store(accretionColor2, v) && accretionComp) accretionComp->color2(v);
}
void HU_Star::_accretionSpeed(float v) {
    if (Store(accretionSpeed, v) && accretionComp) accretionComp->speed(v);
}
void HU_Star::_accretionSize(float v) {
    if (Store(accretionSize, v) && accretionComp) accretionComp->size(v);
}
void HU_Star::_accretionTwist(float v) {
    if (Store(accretionTwist, v) && accretionComp) accretionComp->twist(v);
}
void HU_Star::_accretionInnerRadius(float v) {
    if (Store(accretionInnerRadus, v) && accretionComp) accretionComp->innerRadius(v);
}

// ---- operations ----

void HU_Star::ForceUpdate() {
    // This sends nothing by itself. It opens a window until the next frame in which setters accept
    // unchanged values.
    forceUpdate = true;
    StartRoutine(ClearForceUpdate());
}

Routine HU_Star::ClearForceUpdate() {
    co_await NextFrame{};
    forceUpdate = false;
}

// Replaces the star's materials with new ones made from them, so later changes no longer reach
// other objects that used the old ones. Star and corona go through their setters, which also
// update the renderer and rebuild the corona quads.
void HU_Star::MakeUniqueRunTime() {
    if (starMaterial) _starMaterial(Material::New(*starMaterial));
    if (coronaMateral) _coronaMateral(Material::New(*coronaMateral));
    if (flare && flareMaterial) {
        flareMaterial = Material::New(*flareMaterial);
        if (flareObj)
            if (auto rend = flareObj->GetComponent<Renderer>()) rend->SetSharedMaterial(flareMaterial);
    }
}

// Puts every stored value on the materials and the particle corona, through the setters.
void HU_Star::ApplyStoredValues() {
    // The flag is put back as found, so a window opened by ForceUpdate is not closed early.
    const bool was = forceUpdate;
    // Each setter below is handed the value already stored, which Store would refuse without the
    // flag.
    forceUpdate = true;
    _size(size);
    _rim(rim);
    _flowSpeed(flowSpeed);
    _spots(spots);
    _color(color);
    _color2(color2);
    _singleColor(singleColor);
    _coronaWaves(coronaWaves);
    _coronaRipple(coronaRipple);
    _coronaSpeed(coronaSpeed);
    _coronaBrightness(coronaBrightness);
    _coronaTrails(coronaTrails);
    _trailsResolution(trailsResolution);
    _particleDensity(particlesDensity);
    _particleSpread(particleSpread);
    _particleWavesAmplitude(particleWavesAmplitude);
    _particleWavesFreq(particleWavesFreq);
    _coronaParticlesSize(coronaParticlesSize);
    forceUpdate = was;
}

void HU_Star::OnEnable() {
    // Scene data can fill the field directly, past the setter that fixes alpha at 1.
    color.a = 1;
    if (flare) CreateFlare();
    Transform* corona = star_parts::Child(*transform(), "Corona");
    if (!corona) corona = star_parts::NewChild(*transform(), "Corona");
    coronaParent = Ref<Transform>(corona);
    Transform* prom = star_parts::Child(*transform(), "Prominence");
    // OnDisable destroys this parent, so it is normally made anew each time the star is enabled.
    if (!prom) prom = star_parts::NewChild(*transform(), "Prominence");
    prominenceParent = Ref<Transform>(prom);
    starRend = GetComponent<Renderer>();
    if (starRend && starMaterial) starRend->SetSharedMaterial(starMaterial);
    Transform* particles = star_parts::Child(*transform(), "ParticleCorona");
    // The prefab is used only when no "ParticleCorona" child exists, so enabling again adds no
    // second one.
    if (!particles && coronaParticlesPrefab) {
        if (auto made = Engine::Get().Instantiate(*coronaParticlesPrefab, transform())) {
            made->name = "ParticleCorona";
            made->transform()->SetLocalPosition(Vec3(0));
            particles = made->transform();
        }
    }
    if (particles) {
        coronaParticlesComp = particles->gameObject()->GetComponent<ParticleSystem>();
        particles->gameObject()->SetActive(coronaParticles);
    }
    // A star placed by scene data without its generated parts builds the ones its options ask for.
    if (coronaSprites && coronaParent->childCount() == 0) GenerateCorona();
    if (jets && !star_parts::Child(*transform(), "Jets")) CreateJets();
    if (accretionDisk && !star_parts::Child(*transform(), "Accretion Disk")) CreateAccretionDisk();
    // This comes last because the setters skip parts that do not exist yet, such as a particle
    // corona just created above.
    ApplyStoredValues();
}

// The star's axes are sent each frame so that the materials follow its rotation: up for the
// corona, right for the jets.
void HU_Star::Update() {
    const Vec3 up = transform()->up(), right = transform()->right();
    if (coronaMateral) coronaMateral->SetVector("_ParentRotation", Vec4(up, 0));
    if (_jetMaterial) _jetMaterial->SetVector("_ParentRotation", Vec4(right, 0));
}

void HU_Star::FixedUpdate() {
    const float r = effects_random::Value();
    // The chance per fixed step is prominenceAmount * coronaSpeed / 10: an amount of 0.5 at speed
    // 1 gives about 5 percent. Being per step, it also depends on the length of the fixed step.
    if (10 * r < prominenceAmount * coronaSpeed) ProminenceBurst();
}

void HU_Star::ProminenceBurst() {
    if (!prominence || !prominenceParent) return;
    const Vec3 start = effects_random::OnUnitSphere() / kProminenceRadius;
    const Vec3 other = effects_random::OnUnitSphere() / kProminenceRadius;
    // The far end lies at most half a turn times half of prominenceSize away: up to 90 degrees for
    // size 1. A short draw gives a small arc.
    const Vec3 end = RotateTowards(start, other, effects_random::Value() * math::kPi * prominenceSize * 0.5f);
    const Vec3 mid = (start + end) * 0.5f;
    const int bound = static_cast<int>(16 * prominenceAmount);
    // RangeInt leaves out its upper bound: an amount of 0.5 makes bound 8 and gives 1 to 7
    // streams. A bound of 1 or less still gives one.
    const int count = bound <= 1 ? 1 : effects_random::RangeInt(1, bound);
    const Vec3 chord = start - end;
    const float chordLength = glm::length(chord);
    for (int k = 0; k < count; ++k) {
        auto stream = Engine::Get().Instantiate(*prominence, prominenceParent.get());
        if (!stream) return;
        stream->name = "Prominence stream " + std::to_string(k);
        Transform* t = stream->transform();
        // The stream's length is the distance between its two ends; its height follows that
        // length, varied by half either way for each stream.
        t->SetLocalScale({chordLength, 0.0001f, chordLength * prominenceSize * effects_random::Range(0.5f, 1.5f)});
        t->SetLocalPosition(mid);
        t->SetLocalRotation(math::LookRotation(mid, glm::cross(chord, glm::cross(chord, mid))));
        // Tipping each stream by up to 60 degrees either way fans out the streams of one burst.
        t->RotateAround(t->position(), t->right(), effects_random::Range(-60, 60));
        StartRoutine(AnimateStream(stream));
    }
}

Routine HU_Star::AnimateStream(Ref<GameObject> stream) {
    auto rend = stream->GetComponentInChildren<Renderer>(true);
    Ref<Material> mat = rend ? rend->material() : Ref<Material>();
    if (mat) {
        mat->SetColor("_Color", BrightnessColor());
        mat->SetFloat("_Speed", coronaSpeed);
        mat->SetFloat("_Width", effects_random::Value() * prominenceSize);
        mat->SetFloat("_Density", effects_random::Value());
    }
    float t = 0;
    // Larger arcs last longer. A scale of length 0.1 gives a life of 1, which takes two seconds at
    // coronaSpeed 1 because t advances at half speed.
    const float life = 10 * glm::length(stream->transform()->localScale());
    // The stream is checked again after each wait, since OnDisable may have destroyed it with its
    // parent in the meantime.
    while (stream && t <= life) {
        if (mat) {
            mat->SetFloat("_T", t / life);
            // Speed and colour are sent again each frame, so a running stream follows changes made
            // to the star.
            mat->SetFloat("_Speed", coronaSpeed);
            mat->SetColor("_Color", BrightnessColor());
        }
        t += Time::deltaTime * coronaSpeed * 0.5f;
        co_await NextFrame{};
    }
    if (stream) Destroy(stream.get());
}

void HU_Star::OnDisable() {
    // The streams are children of this object and go with it; with the parent cleared,
    // ProminenceBurst does nothing until OnEnable makes a new one.
    star_parts::DestroyChild(*transform(), "Prominence");
    prominenceParent = {};
}

void HU_Star::OnDestroy() {
    // The flare, disk and jet materials are made by the star itself, so it frees them here.
    star_parts::DestroyMaterial(flareMaterial);
    star_parts::DestroyMaterial(accretionMaterial);
    star_parts::DestroyMaterial(_jetMaterial);
}

}  // namespace arbook
