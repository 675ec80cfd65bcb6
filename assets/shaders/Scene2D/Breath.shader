// Breathing pictures (the legacy breath node): each channel of the height map _HeightTex marks a region of the
// picture that sways by its own offset, in texture units: red by _OffsetRG.xy, green by _OffsetRG.zw, blue by
// _OffsetBA.xy, alpha by _OffsetBA.zw. Otherwise as Scene2D/Image in its normal blend: texture x _Color, the vertex
// colour's alpha, optional desaturation; the blend ints the image's material carried over pick the GPU blend.
#shader Scene2D/Breath
#property _MainTex texture white
#property _HeightTex texture black
#property _OffsetRG vector 0 0 0 0
#property _OffsetBA vector 0 0 0 0
#property _Color color 1 1 1 1
#property _Saturation float 1
#property _SrcBlend int 5
#property _DstBlend int 10
#property _BlendOp int 0
#blend _SrcBlend _DstBlend _BlendOp
#keywords SATURATION

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 pw_MatrixMVP;
out vec2 v_uv;
out float v_alpha;
void main() {
    v_uv = a_uv;
    v_alpha = a_color.a;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _HeightTex;
uniform vec4 _OffsetRG;
uniform vec4 _OffsetBA;
uniform vec4 _Color;
#ifdef SATURATION
uniform float _Saturation;
#endif
in vec2 v_uv;
in float v_alpha;
out vec4 fragColor;
void main() {
    vec4 h = texture(_HeightTex, v_uv);
    vec2 shift = h.r * _OffsetRG.xy + h.g * _OffsetRG.zw + h.b * _OffsetBA.xy + h.a * _OffsetBA.zw;
    vec4 c = texture(_MainTex, v_uv - shift) * _Color;
    c.a *= v_alpha;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    fragColor = c;
}
