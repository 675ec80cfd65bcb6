// A page turned from the lower right corner: the picture transitioned from curls away along a fold
// that sweeps across the screen, its back showing shaded, and uncovers the picture transitioned to.
#shader GL-Transitions/InvertedPageCurl
#property _MainTex texture black
#property _ToTexture texture black
#property progress float 0
#property ratio float 1
#property radius float 0.1
#blend 1 0 0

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
uniform sampler2D _ToTexture;
uniform float progress;
uniform float radius;
in vec2 v_uv;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
    vec2 dir = normalize(vec2(-1.0, 0.6));      // the fold moves up and to the left
    vec2 start = vec2(1.0, 0.0);               // from the lower right corner
    float span = dot(vec2(0.0, 1.0) - start, dir) + 2.0 * radius;
    float fold = mix(-radius, span, progress);  // distance of the fold line from the corner
    float d = dot(v_uv - start, dir) - fold;    // > 0: not reached yet
    vec4 to = texture(_ToTexture, v_uv);
    if (d > 0.0) {
        fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
    } else if (d > -radius) {
        // On the roll: the back of the page, mirrored about the fold and darkened toward its edge.
        float angle = asin(clamp(-d / radius, 0.0, 1.0));
        float arc = radius * (PI - angle);
        vec2 back = v_uv + dir * (arc + d);
        bool onPage = all(greaterThanEqual(back, vec2(0.0))) && all(lessThanEqual(back, vec2(1.0)));
        vec3 page = texture(_MainTex, clamp(back, 0.0, 1.0)).rgb * (0.55 + 0.35 * cos(angle));
        fragColor = vec4(onPage ? page : to.rgb, 1.0);
    } else {
        // Uncovered, with a short shadow cast by the roll.
        float shadow = 1.0 - 0.35 * clamp(1.0 + (d + radius) / radius, 0.0, 1.0);
        fragColor = vec4(to.rgb * shadow, 1.0);
    }
}
