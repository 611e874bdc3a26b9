#pragma once
// A procedural star: a sphere's surface material, a corona of sprite quads spread over the sphere, a particle
// corona, polar jets, a lens flare, an accretion disk and, at run time, prominences that arc out and vanish.
// Each option is a property whose setter rebuilds or retunes the part it governs; the generated parts are
// children of the star with fixed names ("Corona", "Prominence", "ParticleCorona", "Jets", "Flare",
// "Accretion Disk"). Scene data sets the stored fields; enabling the star builds the parts that are missing.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/routines/routine.h"

namespace arbook {

class AccretionDisk;
class Material;
class ParticleSystem;
class Prefab;
class Renderer;
class Shader;

struct CoronaSegment {
    Vec3 point{0, 0, 0};  // the quad's direction from the centre
    Ref<GameObject> coronaObj;
    Ref<Renderer> rend;
};

class HU_Star : public Behaviour {
public:
    // Directions drawn for one corona quad before the corona stops growing (the spacing rule can make
    // more quads than fit on the sphere).
    static constexpr int kCoronaDrawsPerQuad = 500;
    static constexpr float kCoronaQuadScale = 3.158702f;

    // ---- designer-set ----
    Ref<Shader> starShader, coronaShader, simpleCoronaShader, jetShader, accretionShader, flareShader;
    Ref<Material> starMaterial;
    Ref<Material> coronaMateral;
    Ref<Prefab> coronaParticlesPrefab;
    Ref<Prefab> prominence;

    bool forceUpdate = false;

    float size = 1, rim = 1, flowSpeed = 1, spots = 1;
    Color color{1, 0.75f, 0.3f, 1};
    Color color2{1, 0.35f, 0.05f, 1};
    bool singleColor = false;
    bool coronaSprites = true;
    bool simpleCoronaSprites = false;
    int coronaDensity = 25;
    float coronaBrightness = 1, coronaSize = 1, coronaWaves = 1, coronaRipple = 1, coronaSpeed = 1;
    bool coronaParticles = true;
    bool coronaTrails = false;
    float trailsResolution = 0.5f, particlesDensity = 1, particleSpread = 1, particleWavesAmplitude = 1,
          particleWavesFreq = 1, coronaParticlesSize = 1;
    bool jets = false;
    float jetHeight = 10, jetSmear = 1, jetWidth = 1, jetSpread = 1, jetSpeed = 1;
    int jetDensity = 3;
    bool flare = false;
    float flareContrast = 1, flareSize = 1;
    bool accretionDisk = false;
    int accretionSegments = 30;
    Color accretionColor1{1, 0.6f, 0.2f, 1};
    Color accretionColor2{0.6f, 0.2f, 1, 1};
    float accretionSpeed = 1, accretionSize = 1, accretionTwist = 1, accretionInnerRadus = 0.3f;
    float prominenceAmount = 0.3f, prominenceSize = 1;

    // ---- made by the star ----
    Ref<Material> _jetMaterial;
    Ref<Material> flareMaterial;
    Ref<Material> accretionMaterial;
    Ref<GameObject> flareObj;
    Ref<ParticleSystem> coronaParticlesComp;
    Ref<AccretionDisk> accretionComp;
    std::vector<CoronaSegment> coronaSegments;
    Ref<Transform> coronaParent, prominenceParent;
    Ref<Renderer> starRend;

    // ---- properties: each stores and applies its value; an unchanged value is ignored unless forceUpdate ----
    float _size() const { return size; }
    void _size(float v);
    Color _color() const { return color; }
    void _color(Color v);
    bool _singleColor() const { return singleColor; }
    void _singleColor(bool v);
    Color _color2() const { return color2; }
    void _color2(Color v);
    float _rim() const { return rim; }
    void _rim(float v);
    float _flowSpeed() const { return flowSpeed; }
    void _flowSpeed(float v);
    float _spots() const { return spots; }
    void _spots(float v);
    Ref<Material> _starMaterial() const { return starMaterial; }
    void _starMaterial(Ref<Material> v);
    Ref<Material> _coronaMateral() const { return coronaMateral; }
    void _coronaMateral(Ref<Material> v);
    bool _coronaSprites() const { return coronaSprites; }
    void _coronaSprites(bool v);
    bool _simpleCoronaSprites() const { return simpleCoronaSprites; }
    void _simpleCoronaSprites(bool v);
    int _coronaDensity() const { return coronaDensity; }
    void _coronaDensity(int v);
    float _coronaSize() const { return coronaSize; }
    void _coronaSize(float v);
    float _coronaBrightness() const { return coronaBrightness; }
    void _coronaBrightness(float v);
    float _coronaWaves() const { return coronaWaves; }
    void _coronaWaves(float v);
    float _coronaRipple() const { return coronaRipple; }
    void _coronaRipple(float v);
    float _coronaSpeed() const { return coronaSpeed; }
    void _coronaSpeed(float v);
    bool _coronaParticles() const { return coronaParticles; }
    void _coronaParticles(bool v);
    bool _coronaTrails() const { return coronaTrails; }
    void _coronaTrails(bool v);
    float _trailsResolution() const { return trailsResolution; }
    void _trailsResolution(float v);
    float _particleDensity() const { return particlesDensity; }
    void _particleDensity(float v);
    float _particleSpread() const { return particleSpread; }
    void _particleSpread(float v);
    float _particleWavesAmplitude() const { return particleWavesAmplitude; }
    void _particleWavesAmplitude(float v);
    float _particleWavesFreq() const { return particleWavesFreq; }
    void _particleWavesFreq(float v);
    float _coronaParticlesSize() const { return coronaParticlesSize; }
    void _coronaParticlesSize(float v);
    bool _jets() const { return jets; }
    void _jets(bool v);
    float _jetHeight() const { return jetHeight; }
    void _jetHeight(float v);
    float _jetSmear() const { return jetSmear; }
    void _jetSmear(float v);
    float _jetWidth() const { return jetWidth; }
    void _jetWidth(float v);
    float _jetSpread() const { return jetSpread; }
    void _jetSpread(float v);
    float _jetSpeed() const { return jetSpeed; }
    void _jetSpeed(float v);
    int _jetDensity() const { return jetDensity; }
    void _jetDensity(int v);
    bool _flare() const { return flare; }
    void _flare(bool v);
    float _flareContrast() const { return flareContrast; }
    void _flareContrast(float v);
    float _flareSize() const { return flareSize; }
    void _flareSize(float v);
    bool _accretionDisk() const { return accretionDisk; }
    void _accretionDisk(bool v);
    int _accretionSegments() const { return accretionSegments; }
    void _accretionSegments(int v);
    Color _accretionColor1() const { return accretionColor1; }
    void _accretionColor1(Color v);
    Color _accretionColor2() const { return accretionColor2; }
    void _accretionColor2(Color v);
    float _accretionSpeed() const { return accretionSpeed; }
    void _accretionSpeed(float v);
    float _accretionSize() const { return accretionSize; }
    void _accretionSize(float v);
    float _accretionTwist() const { return accretionTwist; }
    void _accretionTwist(float v);
    float _accretionInnerRadius() const { return accretionInnerRadus; }
    void _accretionInnerRadius(float v);

    // forceUpdate for one frame.
    void ForceUpdate();
    // Own copies of the star, corona (and flare) materials, so this star can be tuned alone.
    void MakeUniqueRunTime();

    // The brightness colour: color x coronaBrightness.
    Color BrightnessColor() const;
    // One burst of prominence streams.
    void ProminenceBurst();

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Vec2 jetMatScale() const;
    template <class T>
    bool Store(T& field, const T& value);
    void GenerateCorona();
    void CreateJets();
    void CreateFlare();
    void CreateAccretionDisk();
    void ApplyJetScales();
    void ApplyTrailsResolution();
    void SetStar(const char* property, float value);
    void SetStarColor(const char* property, const Color& value);
    void SetCorona(const char* property, float value);
    void ApplyBrightness();
    void ApplyStoredValues();
    Routine ClearForceUpdate();
    Routine AnimateStream(Ref<GameObject> stream);
    bool warnedCoronaFull_ = false;
};

}  // namespace arbook
