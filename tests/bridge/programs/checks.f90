! One case per run, chosen by the number on standard input: failures that the compiled code's
! own checks find (ALLOCATE, DEALLOCATE, DO, recursion, array shapes), reported as the
! run-time's errors at their lines, a stack that runs out, and the program's ends (STOP and
! ERROR STOP at the edges of their codes).
program checks
  use iso_c_binding, only: c_f_pointer, c_intptr_t, c_null_ptr
  implicit none
  type cell
    integer :: v
  end type cell
  type(cell), allocatable :: c(:)
  integer, allocatable :: a(:)
  integer :: k, i, step, n, stat
  integer(8) :: huge_size
  integer :: b(3), d(4)
  integer, pointer :: p
  logical :: quiet
  read(*,*) k
  step = 0
  n = 4
  d = 1
  select case (k)
  case (1)
    allocate(c(2))
    allocate(c(3))
  case (2)
    deallocate(c)
  case (3)
    do i = 1, 3, step
    end do
  case (4)
    call once(1)
  case (5)
    b = d(1:n)
  case (6)
    b = same(d(1:n - 2))
  case (7)
    print '(1x,i0)', deep(1)
  case (8)
    ! With STAT= the program goes on, whatever the failure.
    allocate(c(2))
    allocate(c(3), stat=stat)
    print '(1x,a,l2)', 'allocated', stat /= 0
    deallocate(c)
    deallocate(c, stat=stat)
    print '(1x,a,l2)', 'deallocated', stat /= 0
    huge_size = 2_8**61
    allocate(a(huge_size), stat=stat)
    print '(1x,a,l2)', 'too large', stat /= 0
  case (9)
    do i = 1, 3
      call bump(i)
    end do
  case (10)
    ! A fault that is not the stack's stays the signal (at an address no sanitizer checks).
    call c_f_pointer(transfer(16_c_intptr_t, c_null_ptr), p)
    p = 1
  case (11)
    stop -3
  case (12)
    stop 5, quiet=.true.
  case (13)
    quiet = .true.
    stop 'text', quiet=quiet
  case (14)
    quiet = .false.
    stop 'text', quiet=quiet
  case (15)
    error stop
  case (16)
    error stop -2
  case (17)
    error stop 'failed', quiet=.true.
  case (18)
    print *, matmul(d(1:n - 1), reshape(d, [2, 2]))
  end select
  print '(1x,a)', 'no check'
contains
  function same(x) result(r)
    integer, intent(in) :: x(:)
    integer :: r(size(x))
    r = x
  end function same
  recursive integer function deep(m) result(r)
    integer, intent(in) :: m
    integer :: pad(256)
    pad = m
    r = deep(m + 1) + pad(m / 1000 + 1)
  end function deep
end program checks

subroutine once(m)
  integer, intent(in) :: m
  if (m < 2) call again(m + 1)
end subroutine once

recursive subroutine again(m)
  integer, intent(in) :: m
  call once(m)
end subroutine again

subroutine bump(j)
  integer :: j
  j = j + 1
end subroutine bump
