// Particles in batches of 170: one template quad per slot (its z), placed, cut and tinted from the slot's vec4s.
//   _BufferA: half width, half height, centre x, centre y    _BufferB: frame w, h, x, y in atlas pixels
//   _BufferC: rotation (radians), blend factor, packed RGB (r + 256 g + 65536 b), alpha
#shader Player/Particles ShaderUniform
#property _MainTex texture white
#property _Color color 1 1 1 1
#property _Saturation float 1
#property _SrcBlend int 1
#property _DstBlend int 10
#property _BlendOp int 0
#blend _SrcBlend _DstBlend _BlendOp
#keywords SATURATION

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 pw_MatrixMVP;
uniform sampler2D _MainTex;
// One block (8,160 bytes, inside the 16 KB GLES 3 guarantees), not 510 loose vectors (only 256 are guaranteed).
layout(std140) uniform ParticleBuffers {
    vec4 _BufferA[170];
    vec4 _BufferB[170];
    vec4 _BufferC[170];
};
out vec2 v_uv;
out vec4 v_color;
out float v_blend;
void main() {
    int q = int(a_position.z + 0.5);
    vec4 a = _BufferA[q];
    vec4 b = _BufferB[q];
    vec4 c = _BufferC[q];
    vec2 corner = a_position.xy * a.xy;
    float s = sin(c.x);
    float k = cos(c.x);
    vec2 p = a.zw + vec2(k * corner.x - s * corner.y, s * corner.x + k * corner.y);
    vec2 atlas = vec2(textureSize(_MainTex, 0));
    v_uv = vec2(b.z + a_uv.x * b.x, b.w + (1.0 - a_uv.y) * b.y) / atlas;
    float rgbPacked = c.z;
    vec3 rgb = vec3(mod(rgbPacked, 256.0), mod(floor(rgbPacked / 256.0), 256.0), floor(rgbPacked / 65536.0)) / 255.0;
    v_color = vec4(rgb, c.w);
    v_blend = c.y;
    gl_Position = pw_MatrixMVP * vec4(p, 0.0, 1.0);
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
#ifdef SATURATION
uniform float _Saturation;
#endif
in vec2 v_uv;
in vec4 v_color;
in float v_blend;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    // Premultiplied: a blend factor of 1 blends normally, 0 adds.
    fragColor = vec4(c.rgb * c.a, c.a * v_blend);
}
