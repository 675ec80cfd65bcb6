// Scrolling scene pictures: the image shader with the texture repeated _Scale times, moved by _Offset
// and squeezed by _Perspective (bottom width, left height, top width, right height). Picture textures are
// set to clamp, so the repeat happens here.
#shader Scene2D/ImageScroll
#property _MainTex texture white
#property _Color color 1 1 1 1
#property _Saturation float 1
#property _SrcBlend int 5
#property _DstBlend int 10
#property _BlendOp int 0
#property _Scale vector 1 1 0 0
#property _Offset vector 0 0 0 0
#property _Perspective vector 1 1 1 1
#blend _SrcBlend _DstBlend _BlendOp
#keywords BLEND_DARKEN BLEND_MULTIPLY BLEND_COLOR_BURN BLEND_LINEAR_BURN BLEND_LIGHTEN BLEND_COLOR_DODGE BLEND_OVERLAY BLEND_OVERLAY2 BLEND_SOFT_LIGHT BLEND_SOFT_LIGHT2 BLEND_HARD_LIGHT BLEND_HARD_LIGHT2 BLEND_VIVID_LIGHT BLEND_VIVID_LIGHT2 BLEND_LINEAR_LIGHT BLEND_LINEAR_LIGHT2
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
uniform vec4 _Color;
#ifdef SATURATION
uniform float _Saturation;
#endif
uniform vec4 _Scale;
uniform vec4 _Offset;
uniform vec4 _Perspective;
in vec2 v_uv;
in float v_alpha;
out vec4 fragColor;
void main() {
    // The squeeze narrows the picture towards one edge: the width at height v runs from x (bottom) to z (top),
    // the height at x u from y (left) to w (right); the texture is spread over the narrowed span.
    float width = mix(_Perspective.x, _Perspective.z, v_uv.y);
    float height = mix(_Perspective.y, _Perspective.w, v_uv.x);
    vec2 squeezed = vec2((v_uv.x - 0.5) / max(width, 0.001) + 0.5, (v_uv.y - 0.5) / max(height, 0.001) + 0.5);
    vec2 uv = fract(squeezed * _Scale.xy + _Offset.xy);
    vec4 c = texture(_MainTex, uv) * _Color;
    c.a *= v_alpha;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    // Each keyword turns the picture into what its material's fixed blend factors expect; a transparent
    // texel always leaves the destination as it was.
    vec3 s = c.rgb;
    float a = c.a;
#if defined(BLEND_DARKEN)
    fragColor = vec4(mix(vec3(1.0), s, a), a);                        // min(src, dst)
#elif defined(BLEND_MULTIPLY)
    fragColor = vec4(s * a, a);                                        // dst * src + dst * (1 - a), or screen
#elif defined(BLEND_COLOR_BURN)
    fragColor = vec4((vec3(1.0) - s) * a, a);
#elif defined(BLEND_LINEAR_BURN)
    fragColor = vec4(s * a, a);
#elif defined(BLEND_LIGHTEN)
    fragColor = vec4(s * a, a);                                        // max(src, dst)
#elif defined(BLEND_COLOR_DODGE)
    fragColor = vec4(mix(vec3(1.0), vec3(1.0) / max(vec3(1.0) - s, vec3(0.004)), a), a);
#elif defined(BLEND_OVERLAY) || defined(BLEND_SOFT_LIGHT)
    fragColor = vec4(s * a, a);                                        // first pass: dst * (src + dst)
#elif defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT2) || defined(BLEND_VIVID_LIGHT)
    fragColor = vec4(mix(vec3(1.0), 2.0 * s, a), a);                   // dst * src
#elif defined(BLEND_HARD_LIGHT) || defined(BLEND_LINEAR_LIGHT)
    fragColor = vec4(max(2.0 * s - vec3(1.0), vec3(0.0)) * a, a);      // dst + lightening part
#elif defined(BLEND_HARD_LIGHT2)
    fragColor = vec4(mix(vec3(1.0), min(2.0 * s, vec3(1.0)), a), a);   // dst * darkening part
#elif defined(BLEND_VIVID_LIGHT2)
    fragColor = vec4(max(2.0 * s - vec3(1.0), vec3(0.0)) * a, a);
#elif defined(BLEND_LINEAR_LIGHT2)
    fragColor = vec4(max(vec3(1.0) - 2.0 * s, vec3(0.0)) * a, a);     // subtracted from dst
#else
    fragColor = c;
#endif
}
