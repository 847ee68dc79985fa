// Two passes with every pass and sampler setting.
struct Inner { vec3 a; float b; };
struct Outer { Inner inner; vec4 c; };
uniform Outer o;
uniform mat4 m;
uniform sampler2D t;
sampler t { filter = point; addressU = clamp; addressV = mirror; maxAnisotropy = 4; }
in vec3 p : POSITION;
in vec4 tangent : TANGENT;
flat varying vec4 v;
out vec4 color;
#define SCALE 2.0
vec4 helper(vec4 x) { return x * SCALE; }
void vs() { gl_Position = m * vec4(p, 1.0); v = tangent; }
void fs() { color = helper(v) * texture(t, vec2(o.inner.b)); }
technique A {
    pass One { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false; blend = alpha; }
    pass Two { vertex = vs; fragment = fs; cull = cw; blend = additive; }
}
technique B { pass Only { vertex = vs; fragment = fs; } };
