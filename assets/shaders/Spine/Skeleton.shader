// Spine skeletons: page texture x vertex colour (skeleton, slot and attachment tint) x _Color, optional
// desaturation by _Saturation; straight alpha blending.
#shader Spine/Skeleton
#property _MainTex texture white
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
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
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
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    fragColor = c;
}
