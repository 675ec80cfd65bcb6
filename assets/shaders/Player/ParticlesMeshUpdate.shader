// Particles as one rebuilt mesh: positions in local space with the blend factor in z, texture points in atlas pixels.
#shader Player/Particles MeshUpdate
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
layout(location = 2) in vec4 a_color;
uniform mat4 pw_MatrixMVP;
uniform sampler2D _MainTex;
out vec2 v_uv;
out vec4 v_color;
out float v_blend;
void main() {
    v_uv = a_uv / vec2(textureSize(_MainTex, 0));
    v_color = a_color;
    v_blend = a_position.z;
    gl_Position = pw_MatrixMVP * vec4(a_position.xy, 0.0, 1.0);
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
