import { LogIn, MessageSquareText, Moon, Sun, UserRound } from "lucide-react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { openFeedbackPage } from "../../shell/feedback";
import { useTheme } from "../../theme/ThemeProvider";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator, DropdownMenuTrigger } from "../ui/DropdownMenu";
import { Tooltip } from "../ui/Tooltip";
import { RailButton } from "./RailButton";

// The signed-out menu. Signing in and the signed-in user's menu come with the account screen.
export function UserMenu() {
  const navigate = useNavigate();
  const { resolvedTheme, toggleTheme } = useTheme();
  const giveFeedback = () =>
    openFeedbackPage().catch((error) => {
      console.error("Failed to open feedback page:", error);
      toast.error("Failed to open feedback page");
    });

  return (
    <DropdownMenu>
      <Tooltip label="Guest">
        <DropdownMenuTrigger asChild>
          <RailButton label="User menu" data-testid="user-menu">
            <span className="flex size-7 items-center justify-center rounded-full bg-hover text-muted-foreground">
              <UserRound aria-hidden className="size-4" />
            </span>
          </RailButton>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent>
        <DropdownMenuLabel>
          <div className="text-[13px] font-medium text-foreground">Guest</div>
          <div className="text-xs text-muted-foreground">Not signed in</div>
        </DropdownMenuLabel>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={() => navigate("/login")}>
          <LogIn aria-hidden />
          Sign in
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={toggleTheme}>
          {resolvedTheme === "dark" ? <Sun aria-hidden /> : <Moon aria-hidden />}
          {resolvedTheme === "dark" ? "Light mode" : "Dark mode"}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={giveFeedback}>
          <MessageSquareText aria-hidden />
          Give Feedback
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
