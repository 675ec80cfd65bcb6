// An object's imposter coming into focus by _k: blurred and faint at 0, sharp and whole at 1.
#shader ObjectTransition/Blur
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
    float k = clamp(_k, 0.0, 1.0);
    float r = (1.0 - k) * 0.03;
    vec4 sum = vec4(0.0);
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            sum += texture(_MainTex, clamp(v_uv + vec2(float(x), float(y)) * r, 0.0, 1.0));
        }
    }
    vec4 c = sum / 25.0;
    fragColor = vec4(c.rgb, c.a * k);
}
