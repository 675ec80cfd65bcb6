// Scene fade through a colour: the capture turns into _Color over the first half, then the colour clears
// to the live scene over the second half.
#shader SceneTransition/Fade
#property _MainTex texture black
#property _Color color 0 0 0 1
#property _k float 0
#property ratio float 1
#blend 5 10 0

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);  // the quad spans clip space: the whole target
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec3 from = texture(_MainTex, v_uv).rgb;
    float toColour = clamp(_k * 2.0, 0.0, 1.0);
    float alpha = 1.0 - clamp(_k * 2.0 - 1.0, 0.0, 1.0);
    fragColor = vec4(mix(from, _Color.rgb, toColour), alpha);
}
