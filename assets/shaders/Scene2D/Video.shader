// Scene videos: the player's frame, tinted by _Color and greyed towards _Saturation. With SEPARATE_ALPHA the
// frame holds the picture and its alpha side by side: _AlphaOffset = (scale x, scale y, alpha offset x, colour
// offset y), so (0.5, 1, 0.5, 0) reads the colour from the left half and the alpha from the right, and
// (1, 0.5, 0, 0.5) the colour from the top half and the alpha from the bottom. The alpha picture is grey: its red
// channel is the alpha.
#shader Scene2D/Video
#property _MainTex texture white
#property _Color color 1 1 1 1
#property _Saturation float 1
#property _SrcBlend int 5
#property _DstBlend int 10
#property _BlendOp int 0
#property _AlphaOffset vector 1 1 0 0
#blend _SrcBlend _DstBlend _BlendOp
#keywords SEPARATE_ALPHA

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 pw_MatrixMVP;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Saturation;
#ifdef SEPARATE_ALPHA
uniform vec4 _AlphaOffset;
#endif
in vec2 v_uv;
out vec4 fragColor;
void main() {
#ifdef SEPARATE_ALPHA
    vec2 uv = v_uv * _AlphaOffset.xy;
    vec4 c = vec4(texture(_MainTex, uv + vec2(0.0, _AlphaOffset.w)).rgb, texture(_MainTex, uv + vec2(_AlphaOffset.z, 0.0)).r);
#else
    vec4 c = texture(_MainTex, v_uv);
#endif
    c *= _Color;
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
    fragColor = c;
}
