// An object's imposter fading in by _k (0 hidden, 1 as captured).
#shader ObjectTransition/Fade
#property _MainTex texture white
#property _k float 1
#blend 5 10 0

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
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv);
    fragColor = vec4(c.rgb, c.a * clamp(_k, 0.0, 1.0));
}
